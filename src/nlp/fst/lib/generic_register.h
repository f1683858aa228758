// A process-wide table from keys to entries, one object per register type,
// created once on first use.
//
// RegisterType derives from GenericRegister<KeyType, EntryType, RegisterType>
// and supplies ConvertKeyToSoFilename and a static
//
//   static void InitEntries(RegisterType* reg);
//
// which enters the entries known from the start; it runs once, when the
// register is created by the first call of Singleton(), before any lookup.
// Registration therefore never depends on static objects that a linker may
// drop.
//
// Afterwards the table is only read; it has no lock.

#ifndef NLP_FST_LIB_GENERIC_REGISTER_H_
#define NLP_FST_LIB_GENERIC_REGISTER_H_

#include <pthread.h>

#include <map>
#include <string>
#include <vector>

#include "logging/decoder_logger.h"

namespace nlp_fst {

template <class KeyType, class EntryType, class RegisterType>
class GenericRegister {
 public:
  GenericRegister() = default;
  virtual ~GenericRegister() = default;

  GenericRegister(const GenericRegister&) = delete;
  GenericRegister& operator=(const GenericRegister&) = delete;

  // The one register of this type, created (and filled by InitEntries) on
  // the first call; every caller gets the same object.
  static RegisterType* Singleton() {
    pthread_once(&register_init_, &Init);
    return register_;
  }

  // Enters a copy of key and entry unless the key is present; the first
  // entry of a key stays.
  void SetEntry(const KeyType& key, const EntryType& entry) {
    register_table_.emplace(key, entry);
  }

  // A copy of the entry of `key`; for a key not in the table, what
  // LoadEntryFromSharedObject gives (which is not stored).
  EntryType GetEntry(const KeyType& key) const {
    const EntryType* entry = LookupEntry(key);
    return entry != nullptr ? *entry : LoadEntryFromSharedObject(key);
  }

  // The fallback for a key that is not in the table. Nothing is loaded at run
  // time: writes an ERROR line and returns the default entry.
  virtual EntryType LoadEntryFromSharedObject(const KeyType& key) const {
    (void)key;
    LOG(ERROR) << "GenericRegister::GetEntry : " << 0;
    return EntryType();
  }

  // Every key in the table, in order: what the register holds.
  std::vector<KeyType> Keys() const {
    std::vector<KeyType> keys;
    for (const auto& entry : register_table_) keys.push_back(entry.first);
    return keys;
  }

  // The name of the extension file that would hold the entry of `key`.
  virtual std::string ConvertKeyToSoFilename(const KeyType& key) const = 0;

  // The stored entry of exactly `key`, valid while the register lives, or
  // null.
  virtual const EntryType* LookupEntry(const KeyType& key) const {
    const auto it = register_table_.find(key);
    return it != register_table_.end() ? &it->second : nullptr;
  }

 private:
  static void Init() {
    RegisterType* reg = new RegisterType;
    RegisterType::InitEntries(reg);
    register_ = reg;
  }

  static pthread_once_t register_init_;
  static RegisterType* register_;

  std::map<KeyType, EntryType> register_table_;
};

template <class KeyType, class EntryType, class RegisterType>
pthread_once_t
    GenericRegister<KeyType, EntryType, RegisterType>::register_init_ =
        PTHREAD_ONCE_INIT;

template <class KeyType, class EntryType, class RegisterType>
RegisterType* GenericRegister<KeyType, EntryType, RegisterType>::register_ =
    nullptr;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_GENERIC_REGISTER_H_
