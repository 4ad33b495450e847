#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace CompilerParser {

// One token of IR text. The kind numbers appear in messages and are compared by number, so they are fixed.
struct Token {
    enum Kind : std::int32_t {
        None = 0,
        // Kinds of a general statement grammar that the TamrelIR scanner never produces.
        VersionKeyword = 1,
        GateDefinitionKeyword = 7,
        OpaqueKeyword = 8,
        IfKeyword = 14,
        ElseKeyword = 15,
        GPhaseKeyword = 41,
        InvModifier = 42,
        PowModifier = 43,
        CtrlModifier = 44,
        NegCtrlModifier = 45,
        ResetKeyword = 49,
        MeasureKeyword = 50,
        BarrierKeyword = 51,
        TrueLiteral = 52,
        FalseLiteral = 53,
        LBracket = 54,
        RBracket = 55,
        LBrace = 56,
        RBrace = 57,
        LParen = 58,
        RParen = 59,
        Colon = 60,
        Semicolon = 61,
        Eof = 62,
        Dot = 63,
        Comma = 64,
        Equal = 65,
        Arrow = 66,
        Plus = 67,
        DoublePlus = 68,
        Minus = 69,
        Asterisk = 70,
        DoubleAsterisk = 71,
        Slash = 72,
        Percent = 73,
        Pipe = 74,
        DoublePipe = 75,
        Ampersand = 76,
        DoubleAmpersand = 77,
        Caret = 78,
        At = 79,
        Tilde = 80,
        ExclamationPoint = 81,
        DoubleEqual = 82,
        NotEqual = 83,
        PlusEqual = 84,
        MinusEqual = 85,
        AsteriskEqual = 86,
        SlashEqual = 87,
        AmpersandEqual = 88,
        PipeEqual = 89,
        TildeEqual = 90,
        CaretEqual = 91,
        LeftShiftEqual = 92,
        RightShiftEqual = 93,
        PercentEqual = 94,
        DoubleAsteriskEqual = 95,
        LessThan = 96,
        LessThanEqual = 97,
        GreaterThan = 98,
        GreaterThanEqual = 99,
        LeftShift = 100,
        RightShift = 101,
        SKeyword = 109,
        DoubleQuote = 110,
        SingleQuote = 111,
        BackSlash = 112,
        Identifier = 113,
        StringLiteral = 115,
        IntegerLiteral = 116,
        FloatLiteral = 117,
        Sin = 118,
        Cos = 119,
        Tan = 120,
        Exp = 121,
        Ln = 122,
        Sqrt = 123,
        ICommentToken = 124,
        OCommentToken = 125,
        Tamrelir = 126,
        Include = 127,
        Pi = 128,
        QInit = 129,
        CReg = 130,
        QRegister = 131,
        CRegister = 132,
        Barrier = 133,
        QGate = 134,
        EndQGate = 135,
        Echo = 136,
        H = 137,
        X = 138,
        Not = 139,
        P = 140,
        T = 141,
        S = 142,
        Y = 143,
        Z = 144,
        X1 = 145,
        Y1 = 146,
        Z1 = 147,
        I = 148,
        U2 = 149,
        RPhi = 150,
        U3 = 151,
        U4 = 152,
        RX = 153,
        RY = 154,
        RZ = 155,
        CRX = 156,
        CRY = 157,
        CRZ = 158,
        U1 = 159,
        CNOT = 160,
        CZ = 161,
        CU = 162,
        ISWAP = 163,
        SQISWAP = 164,
        SWAP = 165,
        ISWAPTHETA = 166,
        CR = 167,
        CP = 168,
        RXX = 169,
        RYY = 170,
        RZZ = 171,
        RZX = 172,
        IDLE = 173,
        TOFFOLI = 174,
        Dagger = 175,
        EndDagger = 176,
        Control = 177,
        EndControl = 178,
        QIf = 179,
        QElseIf = 180,
        QElse = 181,
        QEndIf = 182,
        QWhile = 183,
        QEndWhile = 184,
        Measure = 185,
        Reset = 186,
        RealExp = 189,
        LineCommentMark = 190,
        BlockCommentOpen = 191,
        BlockCommentClose = 192,
    };

    using KindTextMap = std::unordered_map<Kind, std::string>;
    using KindText = std::shared_ptr<const KindTextMap>;

    Kind kind = None;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::uint64_t endLine = 0;
    std::uint64_t endColumn = 0;
    std::int64_t intValue = 0;
    double floatValue = 0.0;
    bool negative = false;
    std::string text;

    // The texts of the punctuation, operators, end of input, quotes and identifiers.
    static void init_kind2string(std::shared_ptr<KindTextMap> map);
    // The text of `kind`, held by `map`; a kind without text is refused.
    const std::string& kindToString(Kind kind, const KindText& map) const;
    // The form messages print: the kind's text, then the value or name in parentheses for literals and
    // identifiers.
    std::string toString(const KindText& map) const;
};

}  // namespace CompilerParser

namespace CompilerTamrelIR {

// Owns the one writable kind-text map of a read; everything else reads it.
class TamrelIRTokenHelper {
  public:
    TamrelIRTokenHelper();
    void prepare_token_class();
    CompilerParser::Token::KindText kind_text() const { return m_map; }

  private:
    std::shared_ptr<CompilerParser::Token::KindTextMap> m_map;
};

}  // namespace CompilerTamrelIR
