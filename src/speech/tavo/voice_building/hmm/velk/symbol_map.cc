/*
 * Fills SymbolMap's two lookup maps from one keyword table, writing each entry into both
 * directions at once so that the maps stay inverses.
 */
#include "speech/tavo/voice_building/hmm/velk/symbol_map.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace velk {
namespace mmi {
namespace {

struct KeywordEntry {
  const char* keyword;
  SymbolType symbol;
};

// Each of the 62 keywords and each code appears exactly once, including the empty keyword for
// SYM_EMPTY. No assignment therefore overwrites another, and both maps end with 62 entries. Table
// order does not matter, because the maps are sorted by key.
constexpr KeywordEntry kKeywords[] = {
    {"BEGINHMM", SYM_BEGINHMM},
    {"USE", SYM_USE},
    {"ENDHMM", SYM_ENDHMM},
    {"NUMMIXES", SYM_NUMMIXES},
    {"NUMSTATES", SYM_NUMSTATES},
    {"STREAMINFO", SYM_STREAMINFO},
    {"VECSIZE", SYM_VECSIZE},
    {"MSDINFO", SYM_MSDINFO},
    {"NULLD", SYM_NULLD},
    {"POISSOND", SYM_POISSOND},
    {"GAMMAD", SYM_GAMMAD},
    {"RELD", SYM_RELD},
    {"GEND", SYM_GEND},
    {"DIAGC", SYM_DIAGC},
    {"FULLC", SYM_FULLC},
    {"XFORMC", SYM_XFORMC},
    {"STATE", SYM_STATE},
    {"TMIX", SYM_TMIX},
    {"MIXTURE", SYM_MIXTURE},
    {"STREAM", SYM_STREAM},
    {"SWEIGHTS", SYM_SWEIGHTS},
    {"MEAN", SYM_MEAN},
    {"VARIANCE", SYM_VARIANCE},
    {"INVCOVAR", SYM_INVCOVAR},
    {"XFORM", SYM_XFORM},
    {"GCONST", SYM_GCONST},
    {"DURATION", SYM_DURATION},
    {"INVDIAGC", SYM_INVDIAGC},
    {"TRANSP", SYM_TRANSP},
    {"DPROB", SYM_DPROB},
    {"LLTC", SYM_LLTC},
    {"LLTCOVAR", SYM_LLTCOVAR},
    {"PROJSIZE", SYM_PROJSIZE},
    {"RCLASS", SYM_RCLASS},
    {"REGTREE", SYM_REGTREE},
    {"NODE", SYM_NODE},
    {"TNODE", SYM_TNODE},
    {"HMMSETID", SYM_HMMSETID},
    {"PARMKIND", SYM_PARMKIND},
    {"MACRO", SYM_MACRO},
    {"EOF", SYM_EOF},
    {"XFORMKIND", SYM_XFORMKIND},
    {"PARENTXFORM", SYM_PARENTXFORM},
    {"NUMXFORMS", SYM_NUMXFORMS},
    {"XFORMSET", SYM_XFORMSET},
    {"LINXFORM", SYM_LINXFORM},
    {"OFFSET", SYM_OFFSET},
    {"BIAS", SYM_BIAS},
    {"LOGDET", SYM_LOGDET},
    {"BLOCKINFO", SYM_BLOCKINFO},
    {"BLOCK", SYM_BLOCK},
    {"BASECLASS", SYM_BASECLASS},
    {"CLASS", SYM_CLASS},
    {"XFORMWGTSET", SYM_XFORMWGTSET},
    {"CLASSXFORM", SYM_CLASSXFORM},
    {"MMFIDMASK", SYM_MMFIDMASK},
    {"PARAMETERS", SYM_PARAMETERS},
    {"NUMCLASSES", SYM_NUMCLASSES},
    {"ADAPTKIND", SYM_ADAPTKIND},
    {"PREQUAL", SYM_PREQUAL},
    {"INPUTXFORM", SYM_INPUTXFORM},
    {"", SYM_EMPTY},
};

}  // namespace

// Keywords are stored exactly as spelled, upper case, and std::map compares them byte for byte, so
// lookups are case- and space-sensitive.
SymbolMap::SymbolMap() {
  for (const KeywordEntry& entry : kKeywords) {
    const std::string keyword(entry.keyword);
    keywords_[keyword] = entry.symbol;
    symbols_[entry.symbol] = keyword;
  }
}

}  // namespace mmi
}  // namespace velk
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
