// The run's upgrade table: every upgrade and shop item with its names,
// icon, maximum count, price and count held, built afresh (and every upgrade
// flag cleared) at the start of each run. Texts follow the language in use
// when the table is built.
#include <iterator>

#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrPugVarSet);

namespace {

// Holds one table row: the English texts, the icon sprite, the maximum, the price, and the
// Japanese texts that replace the English ones when Japanese is on.
struct SUpgradeRow {
    const char* name;
    int32_t icon;
    const char* description;
    double maximum;
    double price;
    const char* nameJp;
    const char* descriptionJp;
};

// Row order is the upgrade id, so the first entry is id 0 and the 23rd entry, id 22, is the last.
constexpr SUpgradeRow kUpgrades[] = {
    {"BLAST MODULE", sprite::sUgBlastMod, "stomping on#enemies#causes a blast", 1, 1000, "ふんしゃモジュール",
     "テキを ふみつけると#バクフウを オミマイ"},
    {"REVERSE ENGINEERING", sprite::sUgEngineering, "shoot a gunmodule#to reshuffle it#once", 1, 200,
     "リバース エンジニアリング", "ガンモジュールを うつと#いちど しゅるいを かえられる"},
    {"DUMBBELL", sprite::sUgDumbbell, "less bounce from#stomping", 0, 500, "ダンベル",
     "テキを ふみつけた とき#あまり はねなく なる"},
    {"REST IN PIECES", sprite::sUgRIP, "shooting dead#bodies causes#them to explode", 1, 1200, "ハードジョウブツ",
     "シタイを うつと バクハツする"},
    {"GEM POWERED", sprite::sUgGemPowered, "getting gems#recharges#gunboots", 1, 1200, "ジェムハツデン",
     "ジェムを ゲットするたび#ガンブーツが ジュウデンされる"},
    {"GUNPOWDER BLOCKS", sprite::sUgChainReaction, "blocks will#shoot out bullets#when destroyed", 1, 700, "カヤクブロック",
     "ハコを こわすと#うえに タマが でる"},
    {"YOUTH", sprite::sUgYouth, "more upgrades to#choose from#+#gain 1HP", 1, 700, "ミジュク",
     "アップグレードの#センタクシが ふえる#+#1HP かいふく"},
    {"CANDLE", sprite::sUgCandle, "longer state of#invincibility#when taken damage", 1, 800, "ロウソク",
     "ダメージを うけたときの#ムテキジカンが ながくなる"},
    {"HOT CASING", sprite::sUgLeak, "bullet casings#deal damage", 1, 1500, "アツアツヤッキョウ",
     "ヤッキョウも テキに#ダメージを あたえる"},
    {"DRONE", sprite::sUgDrone, "beep boop#hello i'm a drone", 1, 1500, "ドローン", "コンニチハ#ドローンデス ピポパ"},
    {"GEM ATTRACTOR", sprite::sUgGemAttractor, "sucks in#nearby gems", 1, 1000, "ジェム アトラクター",
     "ジェムが よってくる"},
    {"KNIFE AND FORK", sprite::sUgKnF, "consume some#dead bodies to#gain health", 1, 1500, "ナイフとフォーク",
     "テキの シタイを#たくさん たべると#かいふくする"},
    {"LASER SIGHT", sprite::sUgLaserSight, "increases range#+#increases accuracy", 1, 300, "レーザーサイト",
     "タマが とおくまで とぶように なる#+#タマの せいどが あがる"},
    {"APPLE", sprite::sUgApple, "gain 4 hp", 1, 800, "リンゴ", "4HP かいふくする"},
    {"MEMBER'S CARD", sprite::sUgMembersCard, "shops at start#+#10% discount", 1, 900, "メンバーズカード",
     "おみせが まいかい#さいしょに くる#+#10% プライスダウン"},
    {"HEART BALLOON", sprite::sUgDecoy, "pretty balloon", 1, 200, "ハートのふうせん", "かわいい ふうせん"},
    {"POPPING GEMS", sprite::sUgGemPop, "getting gems#causes a bullet#to shoot up", 1, 200, "ポンポンジェム",
     "ジェムを とると#うえに ポン"},
    {"TIMEOUT", sprite::sUgTime, "creates timevoid#when damaged", 1, 200, "タンマ",
     "ダメージを うけると#じかんが とまる#バリアを つくる"},
    {"ROCKET JUMP", sprite::sUgRocket, "lift off", 1, 200, "ロケットジャンプ", "ボカン"},
    {"SUPER CHARGE", sprite::sUgSuperBtry, "gain 4 charge", 0, 200, "スーパーチャージ", "デンチ +4"},
    {"GEM SICK", sprite::sUgLess, "gemhigh lasts for#longer duration", 1, 200, "ジェムよい",
     "ジェムハイじょうたいが#ながく つづく"},
    {"SUDDEN FORTUNE", sprite::sUgFortune, "gain 400 gems", 0, 200, "ラッキー", "400ジェム ゲット"},
    {"SAFETY JETPACK", sprite::sUgSafety, "jetpack for use#when out of#charge", 1, 200, "あんぜんジェットパック",
     "でんちぎれの ときに つかえる#ジェットパック"},
};

// Shop items are written from id kFirstItem on, so these six get ids 100 to 105.
constexpr SUpgradeRow kItems[] = {
    {"RICE BALL", sprite::sprItemOnigiri, "heals 1 HP", 100, 300, "おにぎり", "HP 1 かいふく"},
    {"BATTERY", sprite::sprBatteryCharge, "+1 charge", 100, 150, "デンチ", "デンリョク +1"},
    {"SUSHI", sprite::sprItemSushi, "heals 2 HP", 100, 500, "おすし", "HP 2 かいふく"},
    {"CAR BATTERY", sprite::sprItemCarBattery, "+2 charge", 100, 250, "カーバッテリー", "デンリョク +2"},
    {"ENERGY DRINK", sprite::sprItemEnergyDrink, "heals 1 HP#+1 charge", 100, 400, "エナジードリンク",
     "HP 1 かいふく#デンリョク +1"},
    {"CURRY", sprite::sprItemCurry, "HP max +1", 100, 1000, "カレー", "HP さいだいち 1 アップ"},
};

// Each id owns a block of kRow slots in the flat ug array, of which WriteRow uses the first eight;
// id 3 starts at slot 96000, and the item with id 102 starts at slot 3264000.
constexpr int32_t kRow = 32000;
constexpr int32_t kFirstItem = 100;

// Slot 1 is always written as 0, so a rebuild drops any count left from an earlier run; the
// Japanese texts go to slots 6 and 7 whatever the language.
void WriteRow(SValue* ug, int32_t id, const SUpgradeRow& row) {
    const int32_t base = id * kRow;
    SetAt(ug, base + 0, SValue::String(row.name));
    SetAt(ug, base + 1, R(0));
    SetAt(ug, base + 2, R(row.icon));
    SetAt(ug, base + 3, SValue::String(row.description));
    SetAt(ug, base + 4, R(row.maximum));
    SetAt(ug, base + 5, R(row.price));
    SetAt(ug, base + 6, SValue::String(row.nameJp));
    SetAt(ug, base + 7, SValue::String(row.descriptionJp));
}

// Overwrites only the display name and description with the Japanese copies, which must already be
// in slots 6 and 7, so it has to run after WriteRow for the same id.
void UseJapanese(SValue* ug, int32_t id) {
    const int32_t base = id * kRow;
    SetAt(ug, base + 0, At(ug, base + 6));
    SetAt(ug, base + 3, At(ug, base + 7));
}

}  // namespace

GAME_SCRIPT(scrUpgrades) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrUpgrades");
    result.SetReal(0);
    Run(vnx_Script_scrPugVarSet, self, other);
    // Both are reset before the loops run, and ugCount is refilled from the counter below.
    G(var::ugHave)->SetReal(0);
    G(var::ugCount)->SetReal(0);
    SValue* ug = G(var::ug);
    SValue* counter = I(self, var::i);
    counter->SetReal(0);
    constexpr int32_t last = int32_t(std::size(kUpgrades)) - 1;
    for (int32_t id = 0; id <= last; ++id) {
        WriteRow(ug, id, kUpgrades[id]);
        // The counter stops at last instead of reaching the row count, so i ends at 22 and ugCount
        // receives 22, which is the highest id and not the number of rows.
        if (id < last) counter->SetReal(id + 1);
    }
    *G(var::ugCount) = *counter;
    // Items are written after ugCount is taken, so they never raise it.
    for (int32_t k = 0; k < int32_t(std::size(kItems)); ++k) WriteRow(ug, kFirstItem + k, kItems[k]);
    // The language is read only once, here; switching it later leaves the texts as they are until
    // the next rebuild.
    if (Truth(*G(var::languageJp))) {
        trace.Line(40);
        for (int32_t id = 0; id <= last; ++id) UseJapanese(ug, id);
        for (int32_t k = 0; k < int32_t(std::size(kItems)); ++k) UseJapanese(ug, kFirstItem + k);
    }
    return result;
}
