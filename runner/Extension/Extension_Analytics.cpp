// The analytics extension class. Its methods log the screen views and events
// they are given; no analytics client is linked into this runner, so nothing is
// sent anywhere.
#include <cstdio>
#include <string>

#include "Extension/Extension_Native.h"
#include "Platform/DebugConsole.h"

namespace {

// Per-object state created by the class's create hook and handed to each method as object.
// haveTracker starts false and only Init sets it, so any screen view or event sent before Init
// logs nothing.
struct SAnalytics {
    bool haveTracker = false;  // the default tracker, made by GoogleAnalytics_Init
    std::string trackingId;
    bool dryRun = false;
};

void SendEventExt(SAnalytics* analytics, const char* category, const char* action, const char* label, double value) {
    if (!analytics || !analytics->haveTracker) return;
    // The value is only formatted when a label is present. SendEvent passes a null label, so its
    // value always logs as "(null)"; SendEventWithLabel with value 3.5 logs "3.5".
    char valueText[64] = "(null)";
    if (label) snprintf(valueText, sizeof valueText, "%g", value);
    g_pDebugConsole->Output("GoogleAnalytics SendEvent: category:%s action:%s label:%s value:%s\n",
                            category ? category : "(null)", action ? action : "(null)", label ? label : "(null)",
                            valueText);
}

void Init(void* object, const UNativeValue* args, UNativeValue&) {
    auto* analytics = static_cast<SAnalytics*>(object);
    // The flag arrives as a real and counts as true from 0.5 up: 0.4 gives 0, 1 gives 1.
    const bool dryRun = args[1].d >= 0.5;
    // The init line is logged before the null-object check, so it appears even when no object
    // exists.
    g_pDebugConsole->Output("GoogleAnalytics_Init trackingId:%s DryRun:%d\n", args[0].text, dryRun ? 1 : 0);
    if (!analytics) return;
    analytics->dryRun = dryRun;
    analytics->trackingId = args[0].text;
    analytics->haveTracker = true;
}

void SendScreenView(void* object, const UNativeValue* args, UNativeValue&) {
    auto* analytics = static_cast<SAnalytics*>(object);
    if (!analytics || !analytics->haveTracker) return;
    g_pDebugConsole->Output("GoogleAnalytics_SendScreenView: screenName:%s\n", args[0].text);
}

void SendEvent(void* object, const UNativeValue* args, UNativeValue&) {
    SendEventExt(static_cast<SAnalytics*>(object), args[0].text, args[1].text, nullptr, 0.0);
}

void SendEventWithLabel(void* object, const UNativeValue* args, UNativeValue&) {
    SendEventExt(static_cast<SAnalytics*>(object), args[0].text, args[1].text, args[2].text, args[3].d);
}

}  // namespace

// Each method row gives the script-facing name, the result signature "v", the argument signatures
// ("*" for text, "d" for real) and the handler. The handler reads args in that order, so a row and
// its handler must change together.
SNativeClass GoogleAnalyticsExt_Class() {
    SNativeClass c;
    c.name = "GoogleAnalyticsExt";
    c.methods = {
        {"GoogleAnalytics_Init:Arg2:", "v", {"*", "d"}, &Init},
        {"GoogleAnalytics_SendScreenView:", "v", {"*"}, &SendScreenView},
        {"GoogleAnalytics_SendEvent:Arg2:", "v", {"*", "*"}, &SendEvent},
        {"GoogleAnalytics_SendEventExt:Arg2:Arg3:Arg4:", "v", {"*", "*", "*", "d"}, &SendEventWithLabel},
    };
    // The create and destroy hooks pair new with delete for the same SAnalytics type that the
    // handlers cast object back to.
    c.create = []() -> void* { return new SAnalytics; };
    c.destroy = [](void* object) { delete static_cast<SAnalytics*>(object); };
    return c;
}
