// A shop's texts in the current language: the names and descriptions of its
// three offers (column 0 of rows 1 to 3 of its saleUg), its entries and the
// shopkeeper's lines, the farewell picked anew each time. Run by the shop
// itself and again after a language change made during the pause.
#include "GameCode.h"

using namespace gc;
using namespace game;

namespace {

constexpr int32_t kRowStride = 32000;

SValue Text(CInstance* self, CInstance* other, const SValue& key) { return Run(vnx_Script_langString, self, other, {key}); }
SValue Text(CInstance* self, CInstance* other, const char* key) { return Text(self, other, SValue::String(key)); }

}  // namespace

GAME_SCRIPT(scrShopAssignText) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrShopAssignText");
    result.SetReal(0);
    SValue* offers = I(self, var::saleUg);
    for (int32_t i = 1; i <= 3; ++i) {
        const SValue number = Call(self, other, func::string, {At(offers, i * kRowStride)});
        SetAt(I(self, var::localItemName), i, Text(self, other, SValue::String("ugName") + number));
        SetAt(I(self, var::localItemDesc), i, Text(self, other, SValue::String("ugDesc") + number));
    }
    trace.Line(3);
    *I(self, var::txtExit) = Text(self, other, "shopExit");
    I(self, var::txtBuy)->SetString("BUY");
    I(self, var::txtSellbtry)->SetString("SELL#BTRY#");
    I(self, var::txtSell)->SetString("SELL");
    *I(self, var::txtPurchase) = Text(self, other, "shopPurchased");
    *I(self, var::txtBack) = Text(self, other, "menuBack");
    *I(self, var::logMaido) = Text(self, other, "shopSold");
    *I(self, var::logWelcome) = Text(self, other, "shopGreet0");
    *I(self, var::logHello) = Text(self, other, "shopGreet1");
    *I(self, var::logHoho) = Text(self, other, "shopGreet2");
    trace.Line(9);
    const SValue farewell = Call(self, other, func::choose, {SValue::String("shopBye0"), SValue::String("shopBye1"), SValue::String("shopBye2")});
    *I(self, var::logThank) = Text(self, other, farewell);
    *I(self, var::logPoor) = Text(self, other, "shopPoor");
    *I(self, var::logWhat) = Text(self, other, "shopWhat0");
    *I(self, var::logHuh) = Text(self, other, "shopWhat1");
    return result;
}
