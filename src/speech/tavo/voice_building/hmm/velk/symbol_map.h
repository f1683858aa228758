// Keywords of the HTK model-definition format and their numeric symbol
// codes, as the voice-building tool names them.
#ifndef SPEECH_TAVO_VOICE_BUILDING_HMM_VELK_SYMBOL_MAP_H_
#define SPEECH_TAVO_VOICE_BUILDING_HMM_VELK_SYMBOL_MAP_H_

#include <cstdint>
#include <map>
#include <string>

namespace speech {
namespace tavo {
namespace hmm {
namespace velk {
namespace mmi {

// Symbol codes of the model-definition keywords. Codes 33 to 89 and 114 to
// 118 have no keyword.
enum SymbolType : int32_t {
  SYM_BEGINHMM = 0,
  SYM_USE = 1,
  SYM_ENDHMM = 2,
  SYM_NUMMIXES = 3,
  SYM_NUMSTATES = 4,
  SYM_STREAMINFO = 5,
  SYM_VECSIZE = 6,
  SYM_MSDINFO = 7,
  SYM_NULLD = 8,
  SYM_POISSOND = 9,
  SYM_GAMMAD = 10,
  SYM_RELD = 11,
  SYM_GEND = 12,
  SYM_DIAGC = 13,
  SYM_FULLC = 14,
  SYM_XFORMC = 15,
  SYM_STATE = 16,
  SYM_TMIX = 17,
  SYM_MIXTURE = 18,
  SYM_STREAM = 19,
  SYM_SWEIGHTS = 20,
  SYM_MEAN = 21,
  SYM_VARIANCE = 22,
  SYM_INVCOVAR = 23,
  SYM_XFORM = 24,
  SYM_GCONST = 25,
  SYM_DURATION = 26,
  SYM_INVDIAGC = 27,
  SYM_TRANSP = 28,
  SYM_DPROB = 29,
  SYM_LLTC = 30,
  SYM_LLTCOVAR = 31,
  SYM_PROJSIZE = 32,
  SYM_XFORMKIND = 90,
  SYM_PARENTXFORM = 91,
  SYM_NUMXFORMS = 92,
  SYM_XFORMSET = 93,
  SYM_LINXFORM = 94,
  SYM_OFFSET = 95,
  SYM_BIAS = 96,
  SYM_LOGDET = 97,
  SYM_BLOCKINFO = 98,
  SYM_BLOCK = 99,
  SYM_BASECLASS = 100,
  SYM_CLASS = 101,
  SYM_XFORMWGTSET = 102,
  SYM_CLASSXFORM = 103,
  SYM_MMFIDMASK = 104,
  SYM_PARAMETERS = 105,
  SYM_NUMCLASSES = 106,
  SYM_ADAPTKIND = 107,
  SYM_PREQUAL = 108,
  SYM_INPUTXFORM = 109,
  SYM_RCLASS = 110,
  SYM_REGTREE = 111,
  SYM_NODE = 112,
  SYM_TNODE = 113,
  SYM_HMMSETID = 119,
  SYM_PARMKIND = 120,
  SYM_MACRO = 121,
  SYM_EOF = 122,
  // The empty keyword.
  SYM_EMPTY = 123,
};

// The keyword table in both directions; the two maps are inverses of each
// other and hold the 62 keywords exactly as the format spells them
// (upper case, compared byte for byte).
class SymbolMap {
 public:
  SymbolMap();

  const std::map<std::string, SymbolType>& keywords() const {
    return keywords_;
  }
  const std::map<SymbolType, std::string>& symbols() const { return symbols_; }

 private:
  // Declared in this order so that the symbol map is destroyed first.
  std::map<std::string, SymbolType> keywords_;
  std::map<SymbolType, std::string> symbols_;
};

// Each source file that includes this header has its own copy, built at
// start-up and destroyed at exit.
static const SymbolMap _symbols;

}  // namespace mmi
}  // namespace velk
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILDING_HMM_VELK_SYMBOL_MAP_H_
