// The voice parameters of the non-standard-word tests and benchmark: the
// classes of "text_norm.class_regexp" and the parse types of
// "text_norm.parse_naw_re".

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_NAW_FIXTURE_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_NAW_FIXTURE_H_

namespace speech {
namespace tavo {
namespace naw_fixture {

// One definition per line, in the parameter file syntax.
inline const char* const kParams[] = {
    "language \"en-us\" ;",
    "text_norm.verbalize.default_style.date \"mdy\" ;",
    "text_norm.class_regexp.regexp_ids { \"date_us\" \"date_uk\" \"date_text\" "
    "\"time\" "
    "\"money\" \"telephone\" \"date_roman\" \"cardinal_roman\" \"range\" "
    "\"code\" \"decimal\" \"cardinal\" \"lseq\" \"words\" } ;",
    "text_norm.class_regexp.force_lseq { \"NATO\" } ;",
    "text_norm.class_regexp.date_us.regexps "
    "{ \"([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})\" } ;",
    "text_norm.class_regexp.date_us.subexps { \"month\" \"day\" \"year\" } ;",
    "text_norm.class_regexp.date_us.semiotic_class \"date\" ;",
    "text_norm.class_regexp.date_uk.regexps "
    "{ \"([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})\" } ;",
    "text_norm.class_regexp.date_uk.subexps { \"day\" \"month\" \"year\" } ;",
    "text_norm.class_regexp.date_uk.semiotic_class \"date\" ;",
    "text_norm.class_regexp.date_uk.preferred_style \"dmy\" ;",
    "text_norm.class_regexp.time.regexps "
    "{ \"([0-9]{1,2}):([0-9]{2})( ?pm)?\" \"([0-9]{1,2})h([0-9]{2})()\" } ;",
    "text_norm.class_regexp.time.subexps { \"hours\" \"minutes\" \"pm\" } ;",
    "text_norm.class_regexp.money.regexps "
    "{ \"[$]([0-9]+)(?:[.]([0-9]+))?(?: (million|billion))?\" } ;",
    "text_norm.class_regexp.money.subexps { \"major\" \"minor\" \"quantity\" "
    "} ;",
    "text_norm.class_regexp.telephone.regexps "
    "{ \"([(][0-9]+[)][0-9]+-[0-9]+ [0-9]+)\" } ;",
    "text_norm.class_regexp.telephone.subexps { \"phone_number\" } ;",
    "text_norm.class_regexp.date_roman.regexps { \"([MDCLXVI]+'s)\" } ;",
    "text_norm.class_regexp.date_roman.subexps { \"roman_numeral\" } ;",
    "text_norm.class_regexp.cardinal_roman.regexps { \"([MDCLXVI]+)\" } ;",
    "text_norm.class_regexp.cardinal_roman.subexps { \"roman_numeral\" } ;",
    "text_norm.class_regexp.range.regexps { \"[0-9]+(-)[0-9]+\" } ;",
    "text_norm.class_regexp.range.subexps { \"connector\" } ;",
    "text_norm.class_regexp.range.tag_only \"connector\" ;",
    "text_norm.class_regexp.code.regexps { \"(0[0-9]+)\" } ;",
    "text_norm.class_regexp.code.subexps { \"code\" } ;",
    "text_norm.class_regexp.decimal.regexps { \"([0-9]+[.][0-9]+)\" } ;",
    "text_norm.class_regexp.decimal.subexps { \"value\" } ;",
    "text_norm.class_regexp.cardinal.regexps { \"([0-9][0-9,]*)\" } ;",
    "text_norm.class_regexp.cardinal.subexps { \"number\" } ;",
    "text_norm.class_regexp.lseq.regexps { \"([A-Z][A-Z]+)\" } ;",
    "text_norm.class_regexp.lseq.subexps { \"letters\" } ;",
    "text_norm.class_regexp.words.regexps { \"(hm+)\" } ;",
    "text_norm.class_regexp.words.subexps { \"wordids\" } ;",
    "text_norm.class_regexp.date_text.regexps "
    "{ \"(Jan|Feb|Mar) ([0-9]{1,2})\" } ;",
    "text_norm.class_regexp.date_text.subexps { \"month_name\" \"day\" } ;",
    "text_norm.class_regexp.date_text.semiotic_class \"date\" ;",
    "text_norm.parse_naw_re.subexp_int_type { \"number\" \"month\" \"day\" "
    "\"year\" \"hours\" \"minutes\" \"major\" } ;",
    "text_norm.parse_naw_re.subexp_leading_zero_int_type { \"code\" \"minor\" "
    "} ;",
    "text_norm.parse_naw_re.subexp_float_type { \"value\" } ;",
    "text_norm.parse_naw_re.subexp_bool_type { \"pm\" } ;",
    "text_norm.parse_naw_re.subexp_table_type { \"month_name\" } ;",
    "text_norm.parse_naw_re.month_name_table { \"jan\" \"feb\" \"mar\" } ;",
    "text_norm.parse_naw_re.subexp_pair_type { \"quantity\" \"wordids\" } ;",
    "text_norm.parse_naw_re.quantity_key { \"million\" \"billion\" } ;",
    "text_norm.parse_naw_re.quantity_value { \"6\" \"9\" } ;",
    "text_norm.parse_naw_re.wordids_key { \"hmm\" } ;",
    "text_norm.parse_naw_re.wordids_value { \"hmm_int\" } ;",
    "text_norm.parse_naw_re.thou_sep \",\" ;",
    "text_norm.parse_naw_re.acceptable_range_wordids { \"monday_n\" "
    "\"friday_n\" } ;",
};

}  // namespace naw_fixture
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_NAW_FIXTURE_H_
