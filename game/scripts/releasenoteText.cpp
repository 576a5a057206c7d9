// The release notes a surface character reads out, in Japanese when the game
// runs in Japanese: pages end with a backslash, lines with CR LF.
#include <string>

#include "GameCode.h"

using namespace gc;
using namespace game;

namespace {

constexpr const char* kEnglish =
    "-cleaner pause menu\\\r\n"
    "-important things\r\n(like hazards)\r\nwill make lesser\r\nthings fade out\\\r\n"
    "-redone 1st & 2nd\r\narea's level set\r\nand enemy pattern\\\r\n"
    "-3rd and 4th area\r\nunchanged\r\n(will get to it)\\\r\n"
    "-level 2 upgrades\r\n(experimental)\\\r\n"
    "-doing combos\r\nwill now give \r\nreward\\\r\n"
    "-merchant has\r\ncute animations";

constexpr const char* kJapanese =
    "-ポーズメニューをきれいに\\\r\n"
    "-じゅうようなものがみえやすいように\\\r\n"
    "-エリア1と2のレベルデザインと\r\nてきしゅつげんパターンをへんこう\\\r\n"
    "-それいこうはまだへんかなし\r\n(へんこうします)\\\r\n"
    "-いくつかのアップグレードに\r\nレベル2を\r\n(じっけんてき)\\\r\n"
    "-コンボにたいしてほうしゅうを\\\r\n"
    "-テンシュにかわいいうごきを";

}  // namespace

GAME_SCRIPT(releasenoteText) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_releasenoteText");
    result.SetString(Truth(*G(var::languageJp)) ? kJapanese : kEnglish);
    return result;
}
