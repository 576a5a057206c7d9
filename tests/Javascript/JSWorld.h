// A world with the object model switched on: name tables, the global instance
// and the standard objects; every object made is deleted afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Environment.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

// Each test gets a fresh variable system and global instance with the object model on; TearDown
// reverses SetUp so the next test starts from nothing.
struct JSWorld : testing::Test {
    void SetUp() override {
        Code_Variable_Init(4, 4);
        g_ObjectModel = true;
        Variable_CreateGlobalInstance(4, 4);
        JS_InitEnvironment();
        // VM errors stay suppressed and the raised flag starts clear; a test that needs the error
        // path switches suppression off itself and back on before it ends.
        g_VMErrorsSuppressed = true;
        g_VMErrorRaised = false;
    }
    void TearDown() override {
        // The pending exception is reset first, then the environment and the global instance are
        // freed, before any leftover objects are deleted.
        JS_Exception_Reset();
        JS_FreeEnvironment();
        Variable_FreeGlobalInstance();
        // Every object still registered goes (none is reachable any more).
        std::vector<CScriptObject*> live;
        // Every slot up to the table's capacity is checked, because empty slots read as null; all
        // live objects are gathered before any is deleted, so the walk sees the table unchanged.
        for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i)
            if (CScriptObject* o = GC_ObjectTableEntry(i)) live.push_back(o);
        for (CScriptObject* o : live) delete o;
        CScriptObject::FreeRecycled();
        // The collector's state and g_ObjectModel are reset only after all objects are gone.
        GC_Reset();
        g_ObjectModel = false;
        g_VMErrorsSuppressed = false;
        Code_Variable_Free();
    }

    static CScriptObject* Global() { return reinterpret_cast<CScriptObject*>(g_pGlobal); }
    static SValue Obj(CScriptObject* o) {
        SValue v;
        v.pObj = o;
        v.kind = VALUE_OBJECT;
        return v;
    }
    static SValue Str(const char* text) { return JS_MakeString(text); }
    // JS_GetValue reads the named value; a name it cannot find leaves the result as Unset.
    static SValue Get(CScriptObject* o, const char* name) {
        SValue v = SValue::Unset();
        JS_GetValue(o, &v, name);
        return v;
    }
    static CScriptObject* GetObject(CScriptObject* o, const char* name) {
        SValue v = Get(o, name);
        return v.Kind() == VALUE_OBJECT ? v.pObj : nullptr;
    }
    static std::string Text(const SValue& v) {
        SValue s = SValue::Unset();
        F_JS_ToString(&s, v);
        return JS_TextOf(s);
    }
    // "name: message" of the last thrown error object, "" when nothing was thrown.
    static std::string Thrown() {
        // Only an object exception gives text: a thrown non-object or a cleared exception yields
        // "".
        const SValue& e = g_JSException.value;
        if (e.Kind() != VALUE_OBJECT || !e.pObj) return "";
        return Text(Get(e.pObj, "name")) + ": " + Text(Get(e.pObj, "message"));
    }
    static void ClearThrown() {
        // All three exception fields are reset, so the next call starts with nothing pending or in
        // flight.
        g_JSException.value.SetUndefined();
        g_JSException.inFlight = false;
        g_JSException.pending = false;
    }
};
