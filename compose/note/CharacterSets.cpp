// SPDX-License-Identifier: MIT
#include "compose/note/CharacterSets.h"

namespace {

// Translates between the numeric character sets of the note font and Qt's writing systems with two
// independent switches that keep no state. Several numbers share one writing system, so going from
// number to system and back can change the number. A character set added here needs a case in each
// switch to be known in both directions.
constexpr int AnsiCharset = 0;
constexpr int DefaultCharset = 1;
constexpr int SymbolCharset = 2;
constexpr int ShiftJisCharset = 128;
constexpr int HangulCharset = 129;
constexpr int Gb2312Charset = 134;
constexpr int Big5Charset = 136;
constexpr int GreekCharset = 161;
constexpr int TurkishCharset = 162;
constexpr int VietnameseCharset = 163;
constexpr int HebrewCharset = 177;
constexpr int ArabicCharset = 178;
constexpr int BalticCharset = 186;
constexpr int RussianCharset = 204;
constexpr int ThaiCharset = 222;
constexpr int EastEuropeCharset = 238;

}  // namespace

QFontDatabase::WritingSystem WritingSystemFor(int charset)
{
    switch (charset) {
        // Qt's Latin stands for all four of these, so the distinction is lost: 162 gives Latin,
        // and CharsetFor turns Latin into 0.
        case AnsiCharset:
        case TurkishCharset:
        case BalticCharset:
        case EastEuropeCharset:
            return QFontDatabase::Latin;
        case ShiftJisCharset:
            return QFontDatabase::Japanese;
        case HangulCharset:
            return QFontDatabase::Korean;
        case Gb2312Charset:
            return QFontDatabase::SimplifiedChinese;
        case Big5Charset:
            return QFontDatabase::TraditionalChinese;
        case GreekCharset:
            return QFontDatabase::Greek;
        case HebrewCharset:
            return QFontDatabase::Hebrew;
        case ArabicCharset:
            return QFontDatabase::Arabic;
        case RussianCharset:
            return QFontDatabase::Cyrillic;
        case ThaiCharset:
            return QFontDatabase::Thai;
        case VietnameseCharset:
            return QFontDatabase::Vietnamese;
        // Takes in 1, the default character set, and every number not listed, negative ones too,
        // so no input fails.
        default:
            return QFontDatabase::Any;
    }
}

// Picks one number per writing system. For Japanese, Korean, Greek and the others with a single
// character set, WritingSystemFor leads back to the same system.
int CharsetFor(QFontDatabase::WritingSystem system)
{
    switch (system) {
        // Of the character sets that map to Latin, 0 is the one that stands for it; 162, 186 and
        // 238 are never returned.
        case QFontDatabase::Latin:
            return AnsiCharset;
        case QFontDatabase::Japanese:
            return ShiftJisCharset;
        case QFontDatabase::Korean:
            return HangulCharset;
        case QFontDatabase::SimplifiedChinese:
            return Gb2312Charset;
        case QFontDatabase::TraditionalChinese:
            return Big5Charset;
        case QFontDatabase::Greek:
            return GreekCharset;
        case QFontDatabase::Hebrew:
            return HebrewCharset;
        case QFontDatabase::Arabic:
            return ArabicCharset;
        case QFontDatabase::Cyrillic:
            return RussianCharset;
        case QFontDatabase::Thai:
            return ThaiCharset;
        case QFontDatabase::Vietnamese:
            return VietnameseCharset;
        case QFontDatabase::Symbol:
            return SymbolCharset;
        // Any ends here, and so do systems without a constant above, such as Devanagari; the 1
        // they get reads back as Any.
        default:
            return DefaultCharset;
    }
}
