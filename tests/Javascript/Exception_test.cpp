// The handler search over interpreter activations (a stand-in list of
// activations with call frames and code contexts), the exception built-ins and
// the fatal error when no handler exists.
#include <gtest/gtest.h>

#include <vector>

#include "ErrorCapture.h"
#include "JSWorld.h"

namespace {

// An activation: a stack of code contexts, one per call frame (back: current).
struct FakeActivation {
    std::vector<int> contexts;  // context ids; the address of an entry in s_contextIds is the context
    int resumePosition = -1;
};
std::vector<FakeActivation> s_activations;  // [0] innermost
int s_contextIds[16];

void* ContextOf(int id) { return &s_contextIds[id]; }

const SJSActivations kFake = {
    [] { return s_activations.empty() ? nullptr : static_cast<void*>(&s_activations[0]); },
    [](void* a) -> void* {
        auto* act = static_cast<FakeActivation*>(a);
        const size_t i = static_cast<size_t>(act - s_activations.data()) + 1;
        return i < s_activations.size() ? &s_activations[i] : nullptr;
    },
    [](void* a) -> void* {
        auto* act = static_cast<FakeActivation*>(a);
        return act->contexts.empty() ? nullptr : ContextOf(act->contexts.back());
    },
    [](void* a) { return static_cast<int32_t>(static_cast<FakeActivation*>(a)->contexts.size()) - 1; },
    [](void* a) { static_cast<FakeActivation*>(a)->contexts.pop_back(); },
    [](void* a, int32_t position) { static_cast<FakeActivation*>(a)->resumePosition = position; },
    nullptr,
    nullptr,
};

struct ExceptionTest : JSWorld {
    void SetUp() override {
        JSWorld::SetUp();
        s_activations.clear();
        m_saved = g_pJSActivations;
        g_pJSActivations = &kFake;
    }
    void TearDown() override {
        g_pJSActivations = m_saved;
        JSWorld::TearDown();
    }
    const SJSActivations* m_saved = nullptr;
    static void Hook(int catchAt, int finallyAt) {
        SValue r;
        SValue args[2] = {SValue::Real(catchAt), SValue::Real(finallyAt)};
        JS_TryHook(r, nullptr, nullptr, 2, args);
    }
    static void Throw(SValue value) {
        SValue r;
        JS_Throw(r, nullptr, nullptr, 1, &value);
    }
};

}  // namespace

TEST_F(ExceptionTest, AThrowThreeCallsDownResumesAtTheCatchOfTheOuterFrame) {
    s_activations.push_back({{1}});
    Hook(40, -1);
    s_activations[0].contexts = {1, 2, 3, 4};  // three script calls below the frame with the try record
    Throw(SValue::Real(5));
    EXPECT_EQ(s_activations[0].contexts, (std::vector<int>{1}));
    EXPECT_EQ(s_activations[0].resumePosition, 40);
    EXPECT_TRUE(g_JSException.pending);
    EXPECT_TRUE(g_JSException.inFlight);
    EXPECT_EQ(g_JSException.resumeActivation, &s_activations[0]);
    // A native call made now reports the pending exception.
    SValue r;
    EXPECT_EQ(JS_CallFunction(Global(), &r, JS_NewFunction(JS_FunctionPrototype_Call, 0), 0, nullptr), JS_EXCEPTION);
    JS_FinishCatch(r, nullptr, nullptr, 0, nullptr);
    EXPECT_FALSE(g_JSException.inFlight);
    EXPECT_EQ(g_JSException.resumeActivation, nullptr);
}

TEST_F(ExceptionTest, FinallyOnlyRecordsPassTheExceptionOnOutward) {
    s_activations.push_back({{2}});
    Hook(-1, 64);   // inner activation: finally only
    s_activations.push_back({{1}});
    std::swap(s_activations[0], s_activations[1]);  // hook the outer one while it is innermost
    Hook(16, -1);
    std::swap(s_activations[0], s_activations[1]);
    Throw(Str("boom"));
    EXPECT_EQ(s_activations[0].resumePosition, 64);
    EXPECT_EQ(g_JSException.resumeActivation, &s_activations[0]);
    // The finally block ends: the same value goes to the next handler.
    SValue unhook;
    JS_TryUnhook(unhook, nullptr, nullptr, 0, nullptr);
    SValue result;
    JS_FinishFinally(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(s_activations[1].resumePosition, 16);
    EXPECT_EQ(Text(result), "boom");
}

TEST_F(ExceptionTest, NoHandlerIsAFatalErrorNamingTheException) {
    ResetErrorRoad();
    g_VMErrorsSuppressed = false;
    s_activations.push_back({{1}});
    SValue r;
    JS_TryUnhook(r, nullptr, nullptr, 0, nullptr);  // an empty try stack: nothing happens
    Hook(-1, -1);  // a record without positions is passed over
    Throw(SValue::Real(5));
    EXPECT_FALSE(g_JSException.pending);
    EXPECT_NE(Code_Error_LastText(), nullptr);
    EXPECT_STREQ(Code_Error_LastText(), "Unable to find a handler for exception 5\nNO CALLSTACK\n");
    ResetErrorRoad();
    // An error object thrown by the runtime itself carries its callstack text.
    JS_ThrowTypeError("bad");
    EXPECT_STREQ(Code_Error_LastText(), "Unable to find a handler for exception TypeError: bad\n\n");
    ResetErrorRoad();
    g_VMErrorsSuppressed = true;
}
