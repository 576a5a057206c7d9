// The standard library's methods called as script code calls them: a world
// with the object model on and one interpreter activation whose try record
// catches every throw, so a thrown exception stays pending and ends the
// method that raised it.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "JSWorld.h"

struct JSCallWorld : JSWorld {
    struct SActivation {
        int context = 0;
        int32_t resumePosition = -1;
    };
    static SActivation& Activation() {
        static SActivation activation;
        return activation;
    }
    static const SJSActivations* CatchingActivations() {
        static const SJSActivations activations = {
            [] { return static_cast<void*>(&Activation()); },
            [](void*) -> void* { return nullptr; },
            [](void*) -> void* { return &Activation().context; },
            [](void*) { return int32_t{0}; },
            [](void*) {},
            [](void*, int32_t position) { Activation().resumePosition = position; },
        };
        return &activations;
    }

    void SetUp() override {
        JSWorld::SetUp();
        Activation() = SActivation{};
        m_savedActivations = g_pJSActivations;
        g_pJSActivations = CatchingActivations();
        SValue ignored;
        SValue positions[2] = {SValue::Real(16), SValue::Real(-1)};
        JS_TryHook(ignored, nullptr, nullptr, 2, positions);
    }
    void TearDown() override {
        // The interpreter's own activations come back for the tests that follow.
        g_pJSActivations = m_savedActivations;
        JSWorld::TearDown();
    }
    const SJSActivations* m_savedActivations = nullptr;

    // Calls the method found on holder under name with the given this; a
    // throw left over from an earlier call is cleared first.
    static SValue Call(CScriptObject* holder, const char* name, CScriptObject* self, std::vector<SValue> args = {}) {
        ClearThrown();
        SValue method = Get(holder, name);
        EXPECT_TRUE(method.Kind() == VALUE_OBJECT && JS_IsFunctionObject(method.pObj)) << name;
        SValue result;
        if (method.Kind() != VALUE_OBJECT || !JS_IsFunctionObject(method.pObj)) return result;
        JS_CallFunction(self, &result, static_cast<CScriptFunction*>(method.pObj), static_cast<int>(args.size()),
                        args.data());
        return result;
    }
    // A global constructor or object ("Math", "Date", "JSON" ...).
    static CScriptObject* GlobalObject(const char* name) { return GetObject(Global(), name); }

    // An Array the way an array literal makes it: elements with all three
    // attributes; an unset value leaves a hole.
    static SValue Literal(std::initializer_list<SValue> elements) {
        SValue array;
        const int32_t n = static_cast<int32_t>(elements.size());
        JS_Array_Create(&array, n > 8 ? n : 8);
        CScriptObject* store = JS_ElementStore(array.pObj);
        GC_PushOwner(store);
        int32_t i = 0;
        for (const SValue& element : elements) {
            store->slots[i] = element;
            store->slots[i].flags = element.Kind() == VALUE_UNSET ? 0 : PROPERTY_ALL;
            ++i;
        }
        store->variableCount = n;
        GC_PopOwner();
        return array;
    }
    static std::vector<SValue> Numbers(std::initializer_list<double> values) {
        std::vector<SValue> out;
        for (double d : values) out.push_back(SValue::Real(d));
        return out;
    }
    // The wrapper object of a primitive (the this of a method called on it).
    static CScriptObject* Wrap(const SValue& primitive) {
        SValue object = SValue::Unset();
        F_JS_ToObject(&object, primitive);
        return object.Kind() == VALUE_OBJECT ? object.pObj : nullptr;
    }
    static double Number(const SValue& v) { return JS_NumberOf(v); }
    static SValue Null() {
        SValue v;
        v.kind = VALUE_NULL;
        return v;
    }
};
