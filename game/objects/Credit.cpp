// The credits roll of the ending: the text waits, rolls up the view, stops
// and sends the camera back down; once the view is back the last lines roll
// out, two distant meows sound and the level builder lays the pit where the
// cat waits. Nine presses of up skip to the end of the roll.
#include "EndingCode.h"

GAME_SCRIPT(scrCreditText);
GAME_SCRIPT(scrBossPatPit);

using namespace gc;
using namespace game;

namespace {

// Picked by the count of up presses, gaining one letter per press up to eight; any count outside 1
// to 8 picks the first entry.
constexpr const char* kSkipTexts[] = {"", "s", "sk", "ski", "skip", "Skip", "SKip", "SKIp", "SKIP"};

// The scroll value at which the last lines have rolled out, 160 past the text's height: with the
// height 2550 it is -2710.
double RollEnd(CInstance* self) { return -(Real(*I(self, var::creditHeight)) + 160); }

}  // namespace

void vnx_Object_Credit_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Credit_Create_0");
    const SValue text = Run(vnx_Script_scrCreditText, self, other);
    *I(self, var::creditText) = text;
    const SValue length = Call(self, other, func::string_length, {text});
    *I(self, var::textLength) = length;
    // The shown text is the whole credits text from the first frame on.
    *I(self, var::actualText) = menu::Str(self, other, text);
    *I(self, var::inputTextAt) = length;
    *I(self, var::nexttxt) = Call(self, other, func::string_char_at, {text, length});
    // The main roll goes from -150 to -2550 at 0.6 per step, which takes 4000 steps.
    I(self, var::creditHeight)->SetReal(2550);
    I(self, var::scrolly)->SetReal(-150);
    for (int32_t slot : {var::startScroll, var::stopScroll, var::finalScroll, var::skipInput, var::showSkipText, var::meowCount})
        I(self, slot)->SetReal(0);
    // Alarm 1 starts the roll 456 steps after creation.
    ending::SetAlarm(self, 1, 456);
}

void vnx_Object_Credit_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Credit_Step_0");
    SValue* scrolly = I(self, var::scrolly);
    // Presses count only while the roll has not reached its end. Each press shows the skip text
    // and re-arms alarm 4, so the text hides 60 steps after the latest press.
    if (Greater(Real(*scrolly), RollEnd(self)) && Truth(*G(var::dUp))) {
        SValue* presses = I(self, var::skipInput);
        presses->SetReal(Real(*presses) + 1);
        I(self, var::showSkipText)->SetReal(1);
        ending::SetAlarm(self, 4, 60);
        // The ninth press stops the roll, starts the camera's return and jumps to the end. Setting
        // meowCount to 5 makes alarm 3's first firing count 6, which skips both meows and goes
        // straight to the pit.
        if (!Less(Real(*presses), 9)) {
            I(self, var::stopScroll)->SetReal(1);
            ending::SetCameraStage(self, other, 2);
            scrolly->SetReal(RollEnd(self));
            I(self, var::meowCount)->SetReal(5);
            if (Truth(Call(self, other, func::audio_is_playing, {R(sound::bgmCredits)})))
                Call(self, other, func::audio_stop_sound, {R(sound::bgmCredits)});
        }
    }
    trace.Line(2);
    // The roll moves up only after alarm 1 has set startScroll. On reaching -creditHeight the roll
    // stops once and camera stage 2 is set; stopScroll keeps this from repeating.
    if (Greater(Real(*scrolly), -Real(*I(self, var::creditHeight)))) {
        if (Truth(*I(self, var::startScroll))) scrolly->SetReal(Real(*scrolly) - 0.6);
    } else if (!Truth(*I(self, var::stopScroll))) {
        I(self, var::stopScroll)->SetReal(1);
        ending::SetCameraStage(self, other, 2);
    }
    trace.Line(3);
    SValue* last = I(self, var::finalScroll);
    // Camera stage 3 is set outside this object. Once it is reached, alarm 0 waits 60 steps and
    // then sets finalScroll to 2.
    if (Equal(*last, R(0)) && Equal(R(ending::CameraStage(self, other)), R(3))) {
        last->SetReal(1);
        ending::SetAlarm(self, 0, 60);
    }
    // Stage 2 rolls the last 160 pixels. Passing RollEnd moves to stage 3 and arms the meows 270
    // steps later; stage 3 has no step of its own.
    if (Equal(*last, R(2))) {
        scrolly->SetReal(Real(*scrolly) - 0.6);
        if (Less(Real(*scrolly), RollEnd(self))) {
            last->SetReal(3);
            ending::SetAlarm(self, 3, 270);
        }
    }
}

void vnx_Object_Credit_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Credit_Alarm_0");
    I(self, var::finalScroll)->SetReal(2);
}

void vnx_Object_Credit_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Credit_Alarm_1");
    I(self, var::startScroll)->SetReal(1);
}

// Two meows from the pit, further then nearer; then the pit.
void vnx_Object_Credit_Alarm_3(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Credit_Alarm_3");
    SValue* count = I(self, var::meowCount);
    count->SetReal(Real(*count) + 1);
    // The first firing plays the quieter, lower meow (gain 0.3, pitch 0.85) and re-arms in 210
    // steps. The second plays gain 0.6, pitch 0.9 and re-arms in 180. Any later firing runs the
    // pit script in each builder, with this object as other, and then removes the credits.
    const bool first = Equal(*count, R(1)), second = Equal(*count, R(2));
    if (first || second) {
        SValue* meow = I(self, var::distantMeow);
        *meow = Run(vnx_Script_soundPlayOL, self, other, {R(sound::sfxCatMeow2), R(80), R(0), R(1), SValue::String("UI")});
        Call(self, other, func::audio_sound_gain, {*meow, R(first ? 0.3 : 0.6), R(0)});
        Call(self, other, func::audio_sound_pitch, {*meow, R(first ? 0.85 : 0.9)});
        ending::SetAlarm(self, 3, first ? 210 : 180);
        return;
    }
    With(self, other, object::objBuilder, [&](CInstance* builder) { Run(vnx_Script_scrBossPatPit, builder, self); });
    menu::Destroy(self, other);
}

void vnx_Object_Credit_Alarm_4(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Credit_Alarm_4");
    I(self, var::showSkipText)->SetReal(0);
}

void vnx_Object_Credit_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Credit_Draw_0");
    const double vx = ViewGet(self, other, kViewX), vy = ViewGet(self, other, kViewY);
    // The text's top sits at the view's vertical middle plus 142 plus scrolly: at the start
    // scrolly is -150, so the top is 8 above the middle.
    const double y = vy + Real(*G(var::g_cameraHeight)) / 2 + (142 + Real(*I(self, var::scrolly)));
    I(self, var::credity)->SetReal(y);
    I(self, var::creditx)->SetReal(vx + 80);
    menu::HAlign(self, other, menu::kCentre);
    menu::VAlign(self, other, 0);
    menu::BorderText(self, other, vx + 80, y, *I(self, var::actualText));
    trace.Line(3);
    const double presses = Real(*I(self, var::skipInput));
    int32_t k = 0;
    // Only an exact match of 1 to 8 picks an entry, so 9 or more presses leave k at 0.
    for (int32_t n = 1; n <= 8; ++n)
        if (Equal(R(presses), R(n))) k = n;
    *I(self, var::skipText) = menu::S(kSkipTexts[k]);
    menu::HAlign(self, other, menu::kLeft);
    if (Truth(*I(self, var::showSkipText)))
        menu::BorderText(self, other, vx + 8, ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight) - 21,
                         *I(self, var::skipText));
}
