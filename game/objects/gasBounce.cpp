// The bouncing cloud: swings up and down through the view, its vertical
// speed driven toward the bottom until it passes 16 pixels above the view's
// lower edge, then toward the top until it passes 16 below the upper edge.
#include "../enemies/GasCloud.h"

using namespace gc;
using namespace game;

void vnx_Object_gasBounce_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasBounce_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 50);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    // The value -1 is what the ascending branch writes when it reaches the top, so a new cloud
    // starts in the sinking branch and drives ysp toward +maxsp.
    Set(self, var::ascending, -1);
    // yy holds the unrounded vertical position that Step moves by ysp each running step, and it
    // starts at the placed point.
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::maxsp, 2);
    // With maxsp 2 and acclamt 0.05, a full swing of ysp from -2 to +2 takes 4 / 0.05 = 80 running
    // steps.
    Set(self, var::acclamt, 0.05);
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    PuffsCreate(self, 8, 8);
}

void vnx_Object_gasBounce_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasBounce_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_gasBounce_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasBounce_Step_0");
    if (GasTimeRuns(self)) {
        PuffsStep(self, PuffRebirth{});
        if (T(self, var::active)) {
            if (GasTakeHit(self)) {
                // The extra downward speed only lasts until the acceleration below pulls ysp back
                // toward the current target.
                Set(self, var::ysp, V(self, var::ysp) + 1);  // the shot pushes it down
                BSet(self, builtin::image_index, 0);
                GasStun(self);
            }
            const double maxsp = V(self, var::maxsp), acc = V(self, var::acclamt);
            double ysp = V(self, var::ysp);
            const double top = ViewGet(self, other, kViewY);
            if (T(self, var::ascending)) {
                // The speed can overshoot by up to one acc for a single step before it is clamped.
                // For example, -1.98 is greater than -2, so it becomes -2.03, and the next step
                // sets it to exactly -2.
                ysp = Greater(ysp, -maxsp) ? ysp - acc : -maxsp;
                Set(self, var::ysp, ysp);
                // The turnaround tests use yy from before this step's move, so the reversal can
                // lag the threshold by one step.
                if (Less(V(self, var::yy), top + 16)) Set(self, var::ascending, -1);
            } else {
                ysp = Less(ysp, maxsp) ? ysp + acc : maxsp;
                Set(self, var::ysp, ysp);
                if (Greater(V(self, var::yy), top + ViewGet(self, other, kViewHeight) - 16)) Set(self, var::ascending, 1);
            }
            // The move comes after the speed update, so the new ysp takes effect in the same step.
            Set(self, var::yy, V(self, var::yy) + ysp);
        }
        // The position is rounded whenever time runs, even for an inactive cloud.
        RoundPosition(self);
    }
    // The death handling runs on every step, even while time stands still.
    GasDeathPart(self, other, GasDeath{-1, true, false});
}

void vnx_Object_gasBounce_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasBounce_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_gasBounce_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

void vnx_Object_gasBounce_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasBounce_Draw_0");
    GasColours(self, 0, 255, 255, 16777215);
    GasLook look;
    look.centreDiscs = true;
    look.spriteOnTop = true;
    GasDraw(self, other, look);
}
