/*
 * Builds the table that maps token kinds to display text and uses it to render tokens.
 * `init_kind2string` fills in punctuation and operators, and `keyword_text` supplies keyword
 * spellings. `TamrelIRTokenHelper::prepare_token_class` combines both into one shared map and adds
 * entries for literal, comment and placeholder kinds. `kindToString` and `toString` only read a
 * map passed to them, so the helper's map has to be prepared before any token is printed with it.
 */
#include "Core/Compiler/Token.h"

#include <sstream>

#include "Core/Compiler/CompilerErrors.h"
#include "Core/Compiler/Keywords.h"

namespace CompilerParser {

void Token::init_kind2string(std::shared_ptr<KindTextMap> map) {
    // Kept static so the pairs are built once; the loop below writes each pair into the caller's
    // map, replacing any text already stored for that kind.
    static const std::pair<Kind, const char*> texts[] = {
        {LBracket, "["},        {RBracket, "]"},         {LBrace, "{"},
        {RBrace, "}"},          {LParen, "("},           {RParen, ")"},
        {Colon, ":"},           {Semicolon, ";"},        {Dot, "."},
        {Comma, ","},           {Equal, "="},            {Arrow, "->"},
        {Plus, "+"},            {DoublePlus, "++"},      {Minus, "-"},
        {Asterisk, "*"},        {DoubleAsterisk, "**"},  {Slash, "/"},
        {Percent, "%"},         {Pipe, "|"},             {DoublePipe, "||"},
        {Ampersand, "&"},       {DoubleAmpersand, "&&"}, {Caret, "^"},
        {At, "@"},              {Tilde, "~"},            {ExclamationPoint, "!"},
        {DoubleEqual, "=="},    {NotEqual, "!="},        {PlusEqual, "+="},
        {MinusEqual, "-="},     {AsteriskEqual, "*="},   {SlashEqual, "/="},
        {AmpersandEqual, "&="}, {PipeEqual, "|="},       {TildeEqual, "~="},
        {CaretEqual, "^="},     {LeftShiftEqual, "<<="}, {RightShiftEqual, ">>="},
        {PercentEqual, "%="},   {DoubleAsteriskEqual, "**="}, {LessThan, "<"},
        {LessThanEqual, "<="},  {GreaterThan, ">"},      {GreaterThanEqual, ">="},
        {LeftShift, "<<"},      {RightShift, ">>"},      {DoubleQuote, "\""},
        {SingleQuote, "'"},     {BackSlash, "\\"},       {Eof, "EOF"},
        {Identifier, "Identifier"},
    };
    for (const auto& [kind, text] : texts) {
        (*map)[kind] = text;
    }
}

// Gives the source spelling of a keyword kind, as used when the token table is filled.
std::string keyword_text(Token::Kind kind) {
    static const char* const keywords[] = {
        "tamrelir", "include", "PI",      "QINIT",      "CREG",    "q",         "c",      "BARRIER",
        "QGATE",    "ENDQGATE", "ECHO",   "H",          "X",       "NOT",       "P",      "T",
        "S",        "Y",       "Z",       "X1",         "Y1",      "Z1",        "I",      "U2",
        "RPhi",     "U3",      "U4",      "RX",         "RY",      "RZ",        "CRX",    "CRY",
        "CRZ",      "U1",      "CNOT",    "CZ",         "CU",      "ISWAP",     "SQISWAP", "SWAP",
        "ISWAPTHETA", "CR",    "CP",      "RXX",        "RYY",     "RZZ",       "RZX",    "IDLE",
        "TOFFOLI",  "DAGGER",  "ENDDAGGER", "CONTROL",  "ENDCONTROL", "QIF",    "QELSEIF", "QELSE",
        "QENDIF",   "QWHILE",  "QENDWHILE", "MEASURE_KEY", "RESET",
    };
    // The distance from `Token::Tamrelir` selects the spelling, so keyword kinds must follow the
    // array's order without gaps; for example `Tamrelir + 1` yields "include" and `Tamrelir + 2`
    // yields "PI".
    return keywords[kind - Token::Tamrelir];
}

// Returns a reference into the map, so the reference stays valid only while the map lives and that
// entry is not replaced. A kind with no entry throws rather than printing empty text.
const std::string& Token::kindToString(Kind kind, const KindText& map) const {
    const auto found = map->find(kind);
    if (found == map->end()) {
        throw Errors::kind_without_text(kind);
    }
    return found->second;
}

// Prints the kind's text and, for the four literal-carrying kinds, the token's value in
// parentheses. For example, an `Identifier` token with text "q0" becomes "Identifier (q0)" when
// the map comes from `init_kind2string`, and a `StringLiteral` adds quotes around its text.
std::string Token::toString(const KindText& map) const {
    std::ostringstream out;
    out << kindToString(kind, map);
    switch (kind) {
        case Identifier:
            out << " (" << text << ")";
            break;
        case StringLiteral:
            out << " (\"" << text << "\")";
            break;
        case IntegerLiteral:
            out << " (" << intValue << ")";
            break;
        case FloatLiteral:
            out << " (" << floatValue << ")";
            break;
        default:
            break;
    }
    return out.str();
}

}  // namespace CompilerParser

namespace CompilerTamrelIR {

using CompilerParser::Token;

// Starts with an empty map; `prepare_token_class` must run before the map can render any kind.
TamrelIRTokenHelper::TamrelIRTokenHelper() : m_map(std::make_shared<Token::KindTextMap>()) {}

// The shared operator table is written first and the entries below are assigned after it, so any
// kind set in both places ends up with the later text.
void TamrelIRTokenHelper::prepare_token_class() {
    Token::init_kind2string(m_map);
    auto& map = *m_map;
    map[Token::None] = "None";
    // Walks every kind from `Tamrelir` through `Reset` as integers, so these kinds must be
    // numbered consecutively.
    for (int k = Token::Tamrelir; k <= Token::Reset; ++k) {
        map[static_cast<Token::Kind>(k)] = CompilerParser::keyword_text(static_cast<Token::Kind>(k));
    }
    map[Token::FloatLiteral] = "FloatLiteral";
    map[Token::RealExp] = "REALEXP";
    map[Token::LineCommentMark] = "//";
    map[Token::BlockCommentOpen] = "/*";
    map[Token::BlockCommentClose] = "*/";
    map[Token::StringLiteral] = "StringLiteral";
    map[Token::IntegerLiteral] = "Integer_Literal";
}

}  // namespace CompilerTamrelIR
