// The credits text the credits screen scrolls: 241 lines joined by CR LF, a
// title, blocks of a role heading, an empty line and names, spaced out by
// runs of empty lines, and a closing line after the last run.
#include <string>

#include "GameCode.h"

using namespace gc;

namespace {

// One credits line and the number of empty lines that follow it.
struct CreditLine {
    const char* text;
    int emptyAfter;  // empty lines that follow it
};
// The text is built in this order; an entry with emptyAfter 0 is followed straight by the next
// line, and a heading with 1 has one empty line before its names.
constexpr CreditLine kCredits[] = {
    {"VORNIC", 32},
    {"game design", 1},
    {"ARVO VORN", 26},
    {"programming", 1},
    {"BENTE SILTA", 21},
    {"art and animation", 1},
    {"CASPIN FEND", 24},
    {"music and sound", 1},
    {"DORIEL QUEL", 0},
    {"ELSKA BARRI", 14},
    {"localisation", 1},
    {"FENNO KORVA", 0},
    {"GARIN SELVA", 0},
    {"HOLLE AMBE", 0},
    {"ISBEL HEMMA", 0},
    {"JOREN ORRE", 0},
    {"KAIVA WASKE", 0},
    {"LUMEN ELKO", 0},
    {"MIRKO PELSK", 0},
    {"NESSA VENTR", 2},
    {"testing", 1},
    {"ORVIN SKORR", 0},
    {"PELLA ESKAV", 0},
    {"QUILL HAVRO", 0},
    {"RASMO PARR", 0},
    {"SIVRA YSTA", 0},
    {"TORBEN FORRI", 0},
    {"ULVA MEDDO", 0},
    {"VESKO ULLE", 0},
    {"WINNA CORVI", 0},
    {"YARO HALDER", 0},
    {"ZELIA RAST", 0},
    {"AUDRIN MIRR", 0},
    {"BRISK JALKA", 0},
    {"CORLA FALKO", 0},
    {"DEVAN NORDEV", 0},
    {"EMRI VASKEL", 0},
    {"FALKA DALVOR", 0},
    {"GUSTRA KELLOV", 0},
    {"HEDRIK SORRIK", 0},
    {"ILVA ARKELL", 0},
    {"JASKE TELLAM", 0},
    {"KORIN BRAK", 0},
    {"LESSA GORVAS", 0},
    {"MORVEN HORNV", 0},
    {"NILLA CALDEV", 0},
    {"OSKEN LEMMO", 0},
    {"PAVRA TORRIK", 0},
    {"RINDE BROSTA", 0},
    {"SOLVI IRRAV", 0},
    {"TAMSEN PELLIN", 0},
    {"UNNA YORRAV", 0},
    {"VALDO FIRROS", 0},
    {"WEXA ORVAN", 0},
    {"YSOLT ULMAR", 0},
    {"ZORIN NEVARS", 0},
    {"ANKA WENDO", 2},
    {"additional", 0},
    {"programming", 1},
    {"BIRRO ISTENF", 0},
    {"CELVA RONDAV", 0},
    {"DUNSE ZELLOV", 0},
    {"EKKO GASKEL", 1},
    {"special thanks", 1},
    {"FIRRA NILLOS", 0},
    {"GALEN VERMOS", 0},
    {"HASKO DESSAR", 0},
    {"IRLA MUNTA", 0},
    {"JUNNO KOLME", 0},
    {"KELDA TAVVEL", 0},
    {"LORIX PIRKEL", 0},
    {"MAVEN GELLAM", 0},
    {"NORRA OLLAV", 0},
    {"OLDRE WILMARO", 0},
    {"PIKKA EMBRAS", 0},
    {"RUVEN LOSKAV", 0},
    {"SANNA TAVVO", 0},
    {"TILDO BELLOS", 32},
    {"thanks for playing", 0},};

}  // namespace

GAME_SCRIPT(scrCreditText) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrCreditText");
    std::string text;
    bool first = true;
    for (const CreditLine& line : kCredits) {
        // A CR LF precedes every line but the first, and emptyAfter adds that many more; so a
        // heading with 1 becomes heading, CR LF, CR LF, name, leaving one empty line. The last
        // entry has 0, so the text ends without a break.
        if (!first) text += "\r\n";
        first = false;
        text += line.text;
        for (int n = 0; n < line.emptyAfter; ++n) text += "\r\n";
    }
    // The whole joined text is the script's only result; nothing about self is read or changed.
    result.SetString(text.c_str());
    return result;
}
