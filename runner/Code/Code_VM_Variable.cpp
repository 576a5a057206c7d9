// The interpreter's variable instructions: pushes of constants and variables,
// stores into variables, and comparison.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Code/Code_ScriptObject.h"
#include "Code/Code_VMStack.h"
#include "Debug/Debug_Watch.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Object.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

using namespace vm;

namespace {

// Variable ids at or above this base name slots, and a slot number is the id minus the base; for
// example, id 100003 is slot 3. DecodeRef also adds it to an instance code when the reference word
// asks for that.
constexpr int32_t kSlotBase = 100000;

// A variable reference decoded from the operand and the stack.
struct SRef {
    // The variable id, taken from the low 28 bits of the reference word, or -1 when the
    // instruction carries no reference word.
    int32_t id;
    // The instance code, either the sign-extended low 16 bits of the instruction word or an int32
    // popped from the stack. Negative codes select self, other, global, locals and similar
    // targets, and values from zero up are object indices.
    int32_t instance;
    // The popped array index, or ARRAY_INDEX_NONE when the reference word asks for no index.
    int32_t index;
};

// Pops the array index and instance code the reference word asks for.
bool DecodeRef(uint32_t word, const uint8_t* operand, uint8_t*& sp, SVMFrame* frame, SRef& ref) {
    // Without bit 30 there is no reference word, so nothing is popped and only the instance comes
    // from the instruction word. For example, low bits 0xFFFB give instance -5.
    if (!(word & 0x40000000u)) {
        ref = SRef{-1, int32_t(int16_t(word & 0xFFFF)), ARRAY_INDEX_NONE};
        return true;
    }
    // The pops happen in a fixed order: the index lies on top of the stack and the instance code
    // lies beneath it. Each pop is checked against the entry's tag before it is read, and a failed
    // check returns false with sp already moved past any entry that was taken.
    const uint32_t r = Ld<uint32_t>(operand);
    ref.id = int32_t(r & 0x0FFFFFFFu);
    ref.index = ARRAY_INDEX_NONE;
    // A clear bit 31 means an int32 index entry sits on the stack.
    if (!(r & 0x80000000u)) {
        if (!CanPopT(frame, sp, VM_INT32)) return false;
        ref.index = Ld<int32_t>(sp);
        sp += 4;
    }
    // When bit 29 is set, the instance comes from the instruction word and no instance entry is
    // popped.
    if (r & 0x20000000u) {
        ref.instance = int32_t(int16_t(word & 0xFFFF));
    } else {
        if (!CanPopT(frame, sp, VM_INT32)) return false;
        ref.instance = Ld<int32_t>(sp);
        sp += 4;
    }
    // Bit 30 moves the instance code into the range at or above kSlotBase. TargetName and the
    // error messages then show such a code as "<instance>" rather than as an object name.
    if (r & 0x40000000u) ref.instance += kSlotBase;
    return true;
}

// Looks up a name only for use in error messages, and never returns null, so the result can go
// straight into a printf argument.
const char* VariableName(SVMFrame* frame, int32_t scope, int32_t id) {
    const char* name = Code_Variable_GetName(frame->codeName, scope, id);
    return name ? name : "<unknown variable>";
}

// Maps the codes -1, -2, -5 and -7 to self's object name, other's object name, "global" and
// "local". Codes in 0 to kSlotBase-1 are treated as object indices.
const char* TargetName(SVMFrame* frame, int32_t target) {
    switch (target) {
        case -1: return frame->self ? Object_GetName(frame->self->objectIndex) : "<undefined>";
        case -2: return frame->other ? Object_GetName(frame->other->objectIndex) : "<undefined>";
        case -5: return "global";
        case -7: return "local";
        default: return target >= 0 && target < kSlotBase ? Object_GetName(target) : "<instance>";
    }
}

// The locals slot of an id, null when the locals hold no such slot.
SValue* LocalCell(CScriptObject* locals, int32_t id, bool create) {
    // An id below kSlotBase gives a negative slot and yields null, as does a slot at or past
    // variableCount. For example, with 4 variables, id 100004 yields null.
    const int32_t slot = id - kSlotBase;
    if (!locals || slot < 0 || slot >= locals->variableCount) return nullptr;
    // When create is true, the slot is added if it is missing, which is what stores need. Reads
    // use FindSlot so that they never grow the locals.
    return create ? locals->GetOrAddSlot(slot) : locals->FindSlot(slot);
}

// A missing cell and an unset cell both count as not holding a value, so the callers below treat
// them alike.
bool HoldsValue(const SValue* cell) { return cell && cell->Kind() != VALUE_UNSET; }

// The argument slot of the running level, null past its count.
SValue* ArgumentCell(int32_t id) {
    // The low byte picks the argument. Any nonzero second byte yields null, so 0x0003 is argument
    // 3 (when at least 4 are passed) while 0x0103 is refused.
    const int32_t n = id & 0xFF;
    if ((id >> 8 & 0xFF) != 0 || n >= g_CurrentArgumentCount || !g_pCurrentArguments) return nullptr;
    return &g_pCurrentArguments[n];
}

// ---- object-model property access (instance codes -9 and -10) ---------------------------
// -9 reads or writes the property named by the reference's id on a base value
// taken from the stack (just beneath the instance code); -10 takes a key value
// above the base and names the property by the key's text.

// A value taken off the stack, released when it goes.
struct STaken {
    // The 16 bytes loaded from the stack entry. Its reference now belongs to this object, which
    // frees it when it goes out of scope.
    RawValue raw;
    // Set only after a successful Load. Callers clear it when they return the original sp, because
    // the entry is then still on the stack and must not be freed here.
    bool held = false;
    SValue& v() { return raw.v(); }
    ~STaken() {
        if (held && raw.v().NeedsFree()) raw.v().Free();
    }
};

// Pops the key (for -10) and the base; false on a wrong stack.
bool PopBase(SVMFrame* frame, uint8_t*& p, int32_t instance, STaken& base, STaken& key) {
    // Both entries are checked before either is loaded, so a failure leaves nothing held. The key
    // is on top, with the base 16 bytes beneath it.
    if (instance == -10) {
        if (!CanPopT(frame, p, VM_VARIABLE)) return false;
        if (!CanPopT(frame, p + 16, VM_VARIABLE)) return false;
        key.raw.Load(p);
        key.held = true;
        p += 16;
    } else if (!CanPopT(frame, p, VM_VARIABLE)) {
        return false;
    }
    // On success, p points past the base entry, so the caller's next entry lies beneath the base.
    base.raw.Load(p);
    base.held = true;
    p += 16;
    return true;
}

// Ids in the slot range are first looked up among the object runtime's slot names. Any other id,
// or a slot with no such name, falls back to the variable name table with scope -1.
const char* PropertyName(SVMFrame* frame, int32_t id) {
    if (id >= kSlotBase) {
        const char* name = JS_SlotName(id - kSlotBase);
        if (name) return name;
    }
    return VariableName(frame, -1, id);
}

// Used only after ResolveProperty has found the base to be unset, undefined or null, so the
// default case stands for undefined.
const char* BaseText(const SValue& base) {
    switch (base.Kind()) {
        case VALUE_UNSET: return "<unset>";
        case VALUE_NULL: return "null";
        default: return "undefined";
    }
}

// The object a property access works on and the property's name; false when
// it threw.
bool ResolveProperty(SVMFrame* frame, int32_t /*instance*/, const SRef& ref, SValue& base, SValue* key, SValue& object,
                     SValue& keyText, const char*& name) {
    // The key's string form is kept in keyText because name points into that text. keyText must
    // outlive every use of name in the caller.
    if (key) {
        keyText = SValue::Unset();
        const int status = F_JS_ToString(&keyText, *key);
        if (status != JS_DONE) {
            if (status == JS_NOT_CONVERTIBLE) VM_ThrowType(frame, "could not convert array-style access key to a string");
            return false;
        }
        name = JS_TextOf(keyText);
    } else {
        name = PropertyName(frame, ref.id);
    }
    // An unset base raises a reference error, while an undefined or null base raises a type error.
    // In both cases the message shows the base text, the name, the id and the index.
    const uint32_t kind = base.Kind();
    if (kind == VALUE_UNSET || kind == VALUE_UNDEFINED || kind == VALUE_NULL) {
        char text[512];
        snprintf(text, sizeof text, key ? "Variable %s[%s](%d, %d) cannot be resolved." : "Variable %s.%s(%d, %d) cannot be resolved.",
                 BaseText(base), name, ref.id, ref.index);
        if (kind == VALUE_UNSET) VM_ThrowReference(frame, text);
        else VM_ThrowType(frame, text);
        return false;
    }
    // An object base is used as it is, and all other kinds go through the runtime's to-object
    // conversion.
    if (kind == VALUE_OBJECT && base.pObj) {
        object = base;
        return true;
    }
    object = SValue::Unset();
    const int status = F_JS_ToObject(&object, base);
    if (status != JS_DONE || object.Kind() != VALUE_OBJECT || !object.pObj) {
        // When the conversion already reported an exception, no second error is raised; any other
        // failure becomes a type error.
        if (status != JS_EXCEPTION) VM_ThrowType(frame, "unable to convert to object");
        return false;
    }
    return true;
}

// sp is the stack top before decoding and p is the top after the reference's own entries were
// popped. On underflow, returning sp leaves the stack as it was.
uint8_t* PushProperty(SVMFrame* frame, uint8_t* sp, uint8_t* p, const SRef& ref, int32_t instance) {
    STaken base, key;
    // From here on, every early return gives p. The popped base and key are then released by the
    // STaken destructors, and nothing is pushed.
    if (!PopBase(frame, p, instance, base, key)) return Underflow(frame, sp);
    SValue object, keyText;
    const char* name = nullptr;
    RawValue raw;
    new (raw.bytes) SValue();
    SValue& out = raw.v();
    // With bad-reference tolerance on, a dot access (-9) on an unset or undefined base yields
    // undefined without resolving or throwing. A keyed access (-10) gets no such leniency.
    if (instance == -9 && VM_BadRefTolerance && (base.v().Kind() == VALUE_UNSET || base.v().Kind() == VALUE_UNDEFINED)) {
        out.kind = VALUE_UNDEFINED;
    } else {
        if (!g_ObjectModel) {
            VM_ErrorAt(frame, "object-model property access with the object model off");
            return p;
        }
        if (!ResolveProperty(frame, instance, ref, base.v(), key.held ? &key.v() : nullptr, object, keyText, name)) return p;
        SValue value = SValue::Unset();
        JS_GetValue(object.pObj, &value, name);
        // A pending exception stops the push, so the value read is neither pushed nor converted.
        if (g_JSException.pending) return p;
        if (value.Kind() == VALUE_UNSET) value.SetUndefined();
        // The reference's index applies only when the property holds an array. An index that
        // Code_GetIndexed cannot read yields undefined; any non-array value is pushed whole and
        // its index is ignored.
        if (ref.index != ARRAY_INDEX_NONE && value.Kind() == VALUE_ARRAY) {
            if (!Code_GetIndexed(&out, &value, ref.index)) out.SetUndefined();
        } else {
            out = value;
        }
    }
    // The room check comes after the read because the pushed value replaces the popped entries at
    // p. If there is no room, out never reaches the stack, so it is freed here.
    if (!CanPush(frame, p, 16)) {
        if (out.NeedsFree()) out.Free();
        return Overflow(frame, p);
    }
    return PushValueRaw(frame, p, raw);
}

// The value is borrowed; DoPop frees its own copy after this returns.
void StoreProperty(SVMFrame* frame, int32_t instance, const SRef& ref, STaken& base, STaken& key, const SValue& value) {
    if (!g_ObjectModel) {
        VM_ErrorAt(frame, "object-model property access with the object model off");
        return;
    }
    SValue object, keyText;
    const char* name = nullptr;
    if (!ResolveProperty(frame, instance, ref, base.v(), key.held ? &key.v() : nullptr, object, keyText, name)) return;
    // The object is the current GC owner for the duration of the put. PushCopy passes
    // GC_CurrentOwner to GC_WriteBarrier, so references written here are recorded against this
    // object.
    GC_PushOwner(object.pObj);
    JS_Put(object.pObj, value, name, false);
    GC_PopOwner();
}

// The kinds listed here hold no reference to count or free, so copying their 16 bytes neither
// leaks nor duplicates ownership.
bool Plain(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_INT32 || kind == VALUE_INT64 ||
           kind == VALUE_UNDEFINED || kind == VALUE_UNSET;
}

// A whole-value store of a value without references over a cell without
// references: the 16 bytes move as they are.
bool StorePlain(SValue* cell, const uint8_t* value) {
    // The incoming kind is read from the masked word at byte 12 of the stack entry. Returning
    // false on a null cell or on any non-plain kind sends the caller to the general store path.
    if (!cell || !Plain(cell->Kind()) || !Plain(Ld<uint32_t>(value + 12) & VALUE_KIND_MASK)) return false;
    memcpy(static_cast<void*>(cell), value, 16);
    return true;
}

}  // namespace

namespace vm {

// Does not check for room itself; every caller has already called CanPush for 16 bytes.
uint8_t* PushCopy(SVMFrame* f, uint8_t* sp, const SValue& source) {
    // Kinds that hold no reference are copied as they are.
    const uint32_t kind = source.Kind();
    // These kinds are copied as raw bytes and tagged as a variable entry. Every other kind,
    // including strings, arrays and objects, goes through the SValue copy constructor so that its
    // reference is counted.
    if (kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_INT64 || kind == VALUE_UNDEFINED) {
        sp -= 16;
        memcpy(static_cast<void*>(sp), &source, 16);
        Tag(f, sp, VM_VARIABLE);
        return sp;
    }
    RawValue raw;
    new (raw.bytes) SValue(source);
    // Pushing an object reference also passes it to the write barrier with the current GC owner.
    if (source.Kind() == VALUE_OBJECT) GC_WriteBarrier(GC_CurrentOwner(), source.pObj);
    return PushValueRaw(f, sp, raw);
}

}  // namespace vm

// ---- pushes -------------------------------------------------------------------------------

VM_HANDLER(DoPush) {
    // Bits 16 to 19 of the word select what is pushed. Constants come from the operand or the
    // word, and VM_VARIABLE decodes a reference.
    const uint32_t type = (word >> 16) & 0xF;
    switch (type) {
        case VM_REAL:
        case VM_FLOAT:
        case VM_INT64:
            // Reals, floats and int64 values take the 8 operand bytes as they are. A float entry
            // is tagged as a real, so its operand must already hold a double.
            if (!CanPush(frame, sp, 8)) return Overflow(frame, sp);
            sp -= 8;
            memcpy(sp, operand, 8);
            // On the next line, only the tag changes for VM_FLOAT; the bytes are not converted.
            Tag(frame, sp, type == VM_FLOAT ? VM_REAL : type);
            return sp;
        case VM_INT32:
        case VM_BOOL:
            if (!CanPush(frame, sp, 4)) return Overflow(frame, sp);
            return PushRaw(frame, sp, Ld<int32_t>(operand), type);
        case VM_STRING: {
            if (!CanPush(frame, sp, 8)) return Overflow(frame, sp);
            // The operand is an index into the code's string table. An index past the table raises
            // an error and pushes nothing.
            const uint32_t n = Ld<uint32_t>(operand);
            const char* text = Code_StringAt(n);
            if (!text) {
                VM_ErrorAt(frame, "string %u is outside the string table (%u strings)", n, Code_StringCount());
                return sp;
            }
            return PushRaw(frame, sp, new SRefString(text), VM_STRING);
        }
        case 7: {
            // A string of the debugger's own table, sent with the watch code that runs;
            // outside a watch, or past the table, a null string.
            if (!CanPush(frame, sp, 8)) return Overflow(frame, sp);
            const char* text = Debug_StringTableEntry(Ld<uint32_t>(operand));
            return PushRaw(frame, sp, text ? new SRefString(text) : static_cast<SRefString*>(nullptr), VM_STRING);
        }
        case VM_IMMEDIATE:
            if (!CanPush(frame, sp, 4)) return Overflow(frame, sp);
            // The immediate is the sign-extended low 16 bits of the word, so 0xFFFE pushes -2.
            return PushRaw(frame, sp, int32_t(int16_t(word & 0xFFFF)), VM_INT32);
        case VM_VARIABLE:
            break;
        default:
            VM_ErrorAt(frame, "Push :: Execution Error - type %u", type);
            return sp;
    }

    SRef ref;
    uint8_t* p = sp;
    // On underflow, the original sp is returned, undoing any pops DecodeRef made.
    if (!DecodeRef(word, operand, p, frame, ref)) return Underflow(frame, sp);
    // The room check is made at p because the result takes the place of the popped index and
    // instance entries.
    if (!CanPush(frame, p, 16)) return Overflow(frame, sp);
    // The common read: a whole slot of self that holds a value.
    if (ref.instance == -1 && ref.index == ARRAY_INDEX_NONE && ref.id >= kSlotBase && frame->self &&
        !frame->self->slots && frame->self->variableCount > 0) {
        // This fast path is taken only when self has a null slots member and a positive
        // variableCount. An unset slot falls through to the general path, which reports it.
        const SValue* cell = frame->self->FindSlot(ref.id - kSlotBase);
        if (cell && cell->Kind() != VALUE_UNSET) return PushCopy(frame, p, *cell);
    }
    RawValue raw;
    new (raw.bytes) SValue();
    SValue& out = raw.v();
    out.kind = VALUE_UNSET;
    // The failure record is cleared before every read, so the outOfRange and noInstance flags
    // checked below describe only this read.
    g_FailedRead = SFailedRead{};
    g_FailedRead.rowLength = -1;
    bool ok = true;
    int32_t instance = ref.instance;
    // Code -6 reads the global when the id is flagged global, and otherwise reads self.
    if (instance == -6) instance = Variable_IsGlobalFlagged(ref.id) ? -5 : -1;
    // Code -8 reads the local when the locals hold a value for the id, and otherwise reads self.
    if (instance == -8) instance = HoldsValue(LocalCell(frame->locals, ref.id, false)) ? -7 : -1;
    switch (instance) {
        case -1: ok = Variable_GetOnInstance(frame->self, ref.id, ref.index, &out); break;
        case -2: ok = Variable_GetOnInstance(frame->other, ref.id, ref.index, &out); break;
        case -5: ok = Variable_Global_Get(ref.id, ref.index, &out); break;
        case -7:
        case -12: {
            // Code -7 reads only the frame's locals. Code -12 follows the scopeNext chain from the
            // locals to the first object holding a value. If none holds one, ok stays true and out
            // stays unset.
            SValue* cell = LocalCell(frame->locals, ref.id, false);
            for (CScriptObject* o = frame->locals; instance == -12 && !HoldsValue(cell) && o && o->scopeNext;) {
                o = o->scopeNext;
                cell = LocalCell(o, ref.id, false);
            }
            if (HoldsValue(cell)) ok = Code_GetIndexed(&out, cell, ref.index);
            break;
        }
        // Code -4 always fails as "no instance", and its error names the instance and object
        // below.
        case -4: g_FailedRead.noInstance = true; ok = false; break;
        case -13: {
            SValue* cell = ArgumentCell(ref.id);
            if (cell) ok = Code_GetIndexed(&out, cell, ref.index);
            break;
        }
        case -11: ok = Variable_Scope_Get(ref.id, ref.index, &out); break;
        // Code -14 reads nothing and leaves out unset with ok true.
        case -14: break;
        case -9:
        // The property forms pop their base and key from beneath p, so they handle the rest of the
        // push themselves.
        case -10: return PushProperty(frame, sp, p, ref, instance);
        default:
            // Codes from zero up, and -3, go to the target lookup. Any other negative code is a
            // failed read.
            if (instance >= 0 || instance == -3) ok = Variable_GetOnTarget(instance, ref.id, ref.index, &out);
            else ok = false;
            break;
    }
    // A slot the instance has never held reads as unset.
    if (!ok && !g_FailedRead.outOfRange && !g_FailedRead.noInstance && ref.id >= kSlotBase && instance != -4) {
        ok = true;
        out.kind = VALUE_UNSET;
    }
    // The error checks go in order: tolerance turns any failure into undefined, then range errors,
    // then missing instances, and then a plain get failure. The last shows self's id in place of
    // code -1.
    if (!ok) {
        if (VM_BadRefTolerance) {
            if (out.NeedsFree()) out.Free();
            out.kind = VALUE_UNDEFINED;
        } else if (g_FailedRead.outOfRange) {
            VM_ErrorAt(frame, "Push :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                       g_FailedRead.row, g_FailedRead.column, g_FailedRead.rowCount, g_FailedRead.rowLength, ref.instance,
                       VariableName(frame, ref.instance, ref.id), ref.id, ref.index);
        } else if (g_FailedRead.noInstance) {
            VM_ErrorAt(frame, "Unable to find any instance for object index '%d' name '%s'", instance,
                       instance >= 0 && instance < kSlotBase ? Object_GetName(instance) : "<undefined>");
        } else {
            const int32_t shown = (ref.instance == -1 && frame->self) ? frame->self->id : ref.instance;
            VM_ErrorAt(frame, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", shown,
                       VariableName(frame, ref.instance, ref.id), ref.id, ref.index);
        }
    } else if (out.Kind() == VALUE_UNSET && !g_ObjectModel) {
        if (VM_BadRefTolerance) {
            out.kind = VALUE_UNDEFINED;
        } else {
            VM_ErrorAt(frame, "Variable %s.%s(%d, %d) not set before reading it.", TargetName(frame, ref.instance),
                       VariableName(frame, ref.instance, ref.id), ref.id, ref.index);
        }
    }
    return PushValueRaw(frame, p, raw);
}

VM_HANDLER(DoPushLocal) {
    (void)word;
    if (!CanPush(frame, sp, 16)) return Overflow(frame, sp);
    // Only the low 28 bits of the operand form the id, and nothing is popped for an index or an
    // instance.
    const int32_t id = int32_t(Ld<uint32_t>(operand) & 0x0FFFFFFFu);
    const SValue* cell = LocalCell(frame->locals, id, false);
    // After the error, a real 0 of kind unset is still pushed, so the stack depth stays what the
    // code expects.
    if (!HoldsValue(cell)) {
        VM_ErrorAt(frame, "local variable %s(%d, %d) not set before reading it.", VariableName(frame, -7, id), id,
                   INT32_MIN);
        return PushReal16(frame, sp, 0.0, VALUE_UNSET);
    }
    return PushCopy(frame, sp, *cell);
}

VM_HANDLER(DoPushGlobal) {
    (void)word;
    if (!CanPush(frame, sp, 16)) return Overflow(frame, sp);
    const int32_t id = int32_t(Ld<uint32_t>(operand) & 0x0FFFFFFFu);
    // Globals live in g_pGlobal's slots and are found through the same slot mapping as locals, so
    // a global id below kSlotBase is never found.
    const SValue* cell = LocalCell(g_pGlobal, id, false);
    if (!HoldsValue(cell)) {
        VM_ErrorAt(frame, "global variable name '%s' index (%d) not set before reading it.", VariableName(frame, -5, id),
                   id);
        return PushReal16(frame, sp, 0.0, VALUE_UNSET);
    }
    return PushCopy(frame, sp, *cell);
}

VM_HANDLER(DoPushBuiltin) {
    (void)word;
    if (!CanPush(frame, sp, 16)) return Overflow(frame, sp);
    const int32_t id = int32_t(Ld<uint32_t>(operand) & 0x0FFFFFFFu);
    RawValue raw;
    // The value starts as real 0. An id out of range or an entry without a getter pushes 0, and
    // only the out-of-range case reports an error.
    new (raw.bytes) SValue(SValue::Real(0.0));
    const SBuiltinVariable* entry = Variable_BuiltIn_Entry(id);
    if (id < 0 || id >= Variable_BuiltIn_Count() || !entry) {
        VM_ErrorAt(frame, "DoPushBuiltin :: variable index is out of range %d max is %d", id, Variable_BuiltIn_Count());
    } else if (entry->getter) {
        // An instance variable read here has the running self to read from.
        entry->getter(frame->self, ARRAY_INDEX_NONE, &raw.v());
    }
    return PushValueRaw(frame, sp, raw);
}

// ---- stores -------------------------------------------------------------------------------

namespace {

// The swap form: the top entry (of type B) moves beneath the d bytes under it
// (d = 4 x the signed low byte), then the top moves by 4 x the signed second
// byte, releasing what it leaves. Only whole entries move or go.
uint8_t* PopSwap(uint32_t word, uint8_t* sp, SVMFrame* frame) {
    // The type of the moved entry comes from bits 20 to 23. Its width w is taken from the
    // type-width table, and a width of zero skips the move.
    const uint32_t typeB = (word >> 20) & 0xF;
    const int32_t w = g_VMTypeWidth[typeB];
    const int32_t d = 4 * int32_t(int8_t(word & 0xFF));
    const int32_t move = 4 * int32_t(int8_t((word >> 8) & 0xFF));
    // Negative distances, too few bytes, or a distance that would split an entry all underflow
    // before anything moves.
    if (d < 0 || move < 0 || !CanPop(frame, sp, w + d) || (w && !CanPopT(frame, sp, typeB)) ||
        !WholeEntries(frame, sp + w, d) || !CanPop(frame, sp, move) || !WholeEntries(frame, sp, move))
        return Underflow(frame, sp);
    if (w && d) {
        uint8_t saved[16];
        uint8_t savedTags[4];
        // Each tag covers 4 bytes, so t is the tag index of sp. For example, w = 16 and d = 8
        // moves the 8 bytes (2 tags) under the top up to sp and puts the saved 16 bytes and 4 tags
        // at sp + 8.
        const size_t t = size_t(sp - frame->stack) / 4;
        memcpy(saved, sp, size_t(w));
        memcpy(savedTags, frame->tags + t, size_t(w) / 4);
        memmove(sp, sp + w, size_t(d));
        memmove(frame->tags + t, frame->tags + t + size_t(w) / 4, size_t(d) / 4);
        memcpy(sp + d, saved, size_t(w));
        memcpy(frame->tags + t + size_t(d) / 4, savedTags, size_t(w) / 4);
    }
    // The new top must start an entry.
    if (!WholeEntries(frame, sp, move)) return Underflow(frame, sp);
    // The entries in the released range are freed before the new top is returned.
    ReleaseRange(frame, sp, sp + move);
    return sp + move;
}

// Type B 8 deletes the property (or scope variable) named; type B 9 makes a
// local of the enclosing chain undefined. Neither takes a value.
uint8_t* PopSpecial(uint32_t word, const uint8_t* operand, uint8_t* sp, SVMFrame* frame, uint32_t typeB) {
    uint8_t* p = sp;
    SRef ref;
    // The reference word is decoded first, so the index and instance entries are popped before any
    // base or key.
    if (!DecodeRef(word, operand, p, frame, ref)) return Underflow(frame, sp);
    if (typeB == 8) {
        if (ref.instance == -9 || ref.instance == -10) {
            STaken base, key;
            if (!PopBase(frame, p, ref.instance, base, key)) return Underflow(frame, sp);
            // An unset base is reported before the object-model check, so this reference error is
            // raised even with the model off.
            if (base.v().Kind() == VALUE_UNSET) {
                VM_ThrowReference(frame, "Cannot find variable to delete");
                return p;
            }
            if (!g_ObjectModel) {
                VM_ErrorAt(frame, "object-model property access with the object model off");
                return p;
            }
            SValue object, keyText;
            const char* name = nullptr;
            if (!ResolveProperty(frame, ref.instance, ref, base.v(), key.held ? &key.v() : nullptr, object, keyText, name))
                return p;
            CScriptObject* o = object.pObj;
            SValue result;
            // Uses the object's own delete hook when it has one, otherwise the runtime's default
            // delete. The result is discarded.
            if (o->deleteProperty) o->deleteProperty(o, &result, name, false);
            else JS_DefaultDelete(o, &result, name, false);
            return p;
        }
        if (ref.instance == -11) {
            Variable_Scope_Delete(ref.id, ref.index);
            return p;
        }
    } else if (ref.instance == -12) {
        // For code -12 with type B 9, the id equal to kSlotBase (slot 0) is skipped. Any other id
        // is created in the frame's locals if missing, freed and set to undefined.
        if (ref.id != kSlotBase) {
            if (SValue* cell = LocalCell(frame->locals, ref.id, true)) {
                if (cell->NeedsFree()) cell->Free();
                cell->SetUndefined();
            }
        }
        return p;
    }
    // Every other combination of type B and instance code is an error, and the decoded entries
    // stay popped.
    VM_ErrorAt(frame, "Pop :: Execution Engine");
    return p;
}

// Stores a value into an instance's variable, with the store errors.
void StoreOnInstance(SVMFrame* frame, CInstance* instance, const SRef& ref, const SValue& value) {
    // Clearing the record lets outOfRange tell an index error apart from a failed set, such as one
    // on a read-only variable.
    g_FailedRead = SFailedRead{};
    if (Variable_SetValue(instance, ref.id, ref.index, &value)) return;
    if (g_FailedRead.outOfRange)
        VM_ErrorAt(frame, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                   g_FailedRead.row, g_FailedRead.column, g_FailedRead.rowCount, g_FailedRead.rowLength, ref.instance,
                   VariableName(frame, ref.instance, ref.id), ref.id, ref.index);
    else
        VM_ErrorAt(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                   VariableName(frame, ref.instance, ref.id));
}

void StoreLocal(SVMFrame* frame, CScriptObject* locals, const SRef& ref, const SValue& value) {
    // The cell is created when missing. A null result means the id is not a slot of these locals.
    SValue* cell = LocalCell(locals, ref.id, true);
    if (!cell) {
        VM_ErrorAt(frame, "Pop :: Execution Error - local variable %d is outside the locals", ref.id);
        return;
    }
    // Makes the locals object the GC owner while the value is stored into it.
    GC_PushOwner(locals);
    Code_SetIndexed(cell, &value, ref.index);
    GC_PopOwner();
}

}  // namespace

VM_HANDLER(DoPop) {
    // The word's type A (bits 16 to 19) selects the layout: immediate means a swap, and otherwise
    // it says whether the value lies above or below the reference entries. Type B (bits 20 to 23)
    // is the value's type.
    const uint32_t typeA = (word >> 16) & 0xF, typeB = (word >> 20) & 0xF;
    if (typeA == VM_IMMEDIATE) return PopSwap(word, sp, frame);
    if (typeA != VM_INT32 && typeA != VM_VARIABLE) {
        VM_ErrorAt(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    const int32_t w = g_VMTypeWidth[typeB];
    // A width of zero means no value is popped. Only types 8 and 9 are valid in that case.
    if (w == 0) {
        if (typeB == 8 || typeB == 9) return PopSpecial(word, operand, sp, frame, typeB);
        VM_ErrorAt(frame, "Pop :: Execution Engine");
        return sp;
    }
    uint8_t* p = sp;
    uint8_t* valueAt;
    SRef ref;
    // The common store: a whole value into a slot of self.
    if (typeA == VM_VARIABLE && typeB == VM_VARIABLE && (word & 0xFFFF) == 0xFFFF && (word & 0x40000000u) &&
        (Ld<uint32_t>(operand) & 0xB0000000u) == 0xA0000000u && !g_ObjectModel && CanPopT(frame, sp, VM_VARIABLE)) {
        // The checks above require instance code -1 in the word, a reference word with bits 31 and
        // 29 set and bit 28 clear (so no index or instance is popped and no flag is cleared), the
        // object model off, and a variable entry on top.
        const int32_t id = int32_t(Ld<uint32_t>(operand) & 0x0FFFFFFFu);
        CInstance* s = frame->self;
        if (id >= kSlotBase && s && !s->slots && s->variableCount > 0 && StorePlain(s->GetOrAddSlot(id - kSlotBase), sp))
            return sp + 16;
    }
    // A property store takes its base (and key) from beneath the instance code.
    STaken base, key;
    // With type A int32, the value is on top and the reference's entries lie under it. With type A
    // variable, the reference entries, then the base and key, lie above the value.
    if (typeA == VM_INT32) {
        if (!CanPopT(frame, p, typeB)) return Underflow(frame, sp);
        valueAt = p;
        p += w;
        if (!DecodeRef(word, operand, p, frame, ref)) return Underflow(frame, sp);
        if ((ref.instance == -9 || ref.instance == -10) && !PopBase(frame, p, ref.instance, base, key)) {
            // Returning the original sp leaves the entries on the stack, so the STaken destructors
            // must not free them.
            base.held = key.held = false;
            return Underflow(frame, sp);
        }
    } else {
        if (!DecodeRef(word, operand, p, frame, ref)) return Underflow(frame, sp);
        if ((ref.instance == -9 || ref.instance == -10) && !PopBase(frame, p, ref.instance, base, key)) {
            base.held = key.held = false;
            return Underflow(frame, sp);
        }
        if (!CanPopT(frame, p, typeB)) {
            base.held = key.held = false;
            return Underflow(frame, sp);
        }
        valueAt = p;
        p += w;
    }
    // The value as a whole 16-byte value; the stack's reference moves into it.
    RawValue raw;
    // Stack entries become whole values. An int32 or float becomes a real, a bool becomes a bool
    // of 1.0 or 0.0, and an unknown type becomes undefined. The string pointer is moved in without
    // a new reference.
    switch (typeB) {
        case VM_REAL: raw.Set(Ld<double>(valueAt), VALUE_REAL); break;
        case VM_FLOAT: raw.Set(double(Ld<float>(valueAt)), VALUE_REAL); break;
        case VM_INT32: raw.Set(double(Ld<int32_t>(valueAt)), VALUE_REAL); break;
        case VM_INT64:
            // An int64 converts to a real only in the type-A-int32 form. Otherwise its 8 bytes are
            // kept with kind int64.
            if (typeA == VM_INT32) {
                raw.Set(double(Ld<int64_t>(valueAt)), VALUE_REAL);
            } else {
                raw.Set(0.0, VALUE_INT64);
                memcpy(raw.bytes, valueAt, 8);
            }
            break;
        case VM_BOOL: raw.Set(Ld<int32_t>(valueAt) ? 1.0 : 0.0, VALUE_BOOL); break;
        case VM_VARIABLE: raw.Load(valueAt); break;
        case VM_STRING: raw.Set(0.0, VALUE_STRING); memcpy(raw.bytes, valueAt, 8); break;
        default: raw.Set(0.0, VALUE_UNDEFINED); break;
    }
    SValue& value = raw.v();
    // Operand bit 28 clears the flag bit of value 2 on the stored value.
    if (operand && (word & 0x40000000u) && (Ld<uint32_t>(operand) & 0x10000000u)) value.flags &= ~2u;
    // With the object model on, storing an unset value raises a reference error instead of
    // storing.
    if (g_ObjectModel && value.Kind() == VALUE_UNSET) {
        char text[512];
        snprintf(text, sizeof text, "Attempting to set variable %s to an invalid value", VariableName(frame, ref.instance, ref.id));
        VM_ThrowReference(frame, text);
        return p;
    }
    int32_t instance = ref.instance;
    // For stores, codes -6 and -8 both resolve by the global flag alone: flagged ids go to the
    // global and all others go to self. Unlike the push path, the locals are not consulted.
    if (instance == -6 || instance == -8) instance = Variable_IsGlobalFlagged(ref.id) ? -5 : -1;
    switch (instance) {
        case -1: StoreOnInstance(frame, frame->self, ref, value); break;
        case -2: StoreOnInstance(frame, frame->other, ref, value); break;
        case -5: Variable_Global_Set(ref.id, ref.index, &value); break;
        case -7: StoreLocal(frame, frame->locals, ref, value); break;
        case -12: {
            // The store goes to the first object in the scope chain that holds a value for the id.
            // If none holds one, it goes to the frame's own locals.
            CScriptObject* target = frame->locals;
            for (CScriptObject* o = frame->locals; o; o = o->scopeNext)
                if (HoldsValue(LocalCell(o, ref.id, false))) {
                    target = o;
                    break;
                }
            StoreLocal(frame, target, ref, value);
            break;
        }
        case -13: {
            SValue* cell = ArgumentCell(ref.id);
            if (cell) Code_SetIndexed(cell, &value, ref.index);
            else VM_ErrorAt(frame, "Unable to find any instance for argument scope '%d / %d'", ref.id & 0xFF, (ref.id >> 8) & 0xFF);
            break;
        }
        case -11: Variable_Scope_Set(ref.id, ref.index, &value); break;
        case -9:
        case -10: StoreProperty(frame, instance, ref, base, key, value); break;
        default:
            if (instance >= 0 || instance == -3) {
                Variable_SetValueForTarget(instance, ref.id, ref.index, &value);
            } else {
                VM_ErrorAt(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", instance,
                           VariableName(frame, instance, ref.id));
            }
            break;
    }
    // The value owns the reference moved off the stack, so it is freed here after the store. Each
    // store path takes the value by pointer or reference.
    if (value.NeedsFree()) value.Free();
    return p;
}

VM_HANDLER(DoPopLocal) {
    (void)word;
    // Only the operand is decoded. An index is popped when bit 31 is clear, and an instance entry
    // is popped and ignored when bit 29 is clear.
    const uint32_t r = Ld<uint32_t>(operand);
    uint8_t* p = sp;
    int32_t index = ARRAY_INDEX_NONE;
    if (!(r & 0x80000000u)) {
        if (!CanPopT(frame, p, VM_INT32)) return Underflow(frame, sp);
        index = Ld<int32_t>(p);
        p += 4;
    }
    if (!(r & 0x20000000u)) {
        if (!CanPopT(frame, p, VM_INT32)) return Underflow(frame, sp);
        p += 4;
    }
    if (!CanPopT(frame, p, VM_VARIABLE)) return Underflow(frame, sp);
    RawValue raw;
    raw.Load(p);
    const int32_t id = int32_t(r & 0x0FFFFFFFu);
    // The fast path requires no index and the object model off. It moves the 16 bytes without
    // touching the reference that raw also holds.
    if (index == ARRAY_INDEX_NONE && !g_ObjectModel && StorePlain(LocalCell(frame->locals, id, true), p)) return p + 16;
    // When the frame has no locals, or none are declared, the value is only freed and the 16 bytes
    // are still popped.
    if (frame->locals && frame->locals->variableCount > 0) {
        SValue* cell = LocalCell(frame->locals, id, true);
        if (!cell) {
            VM_ErrorAt(frame, "Pop :: Execution Error - local variable %d is outside the locals", id);
        } else {
            GC_PushOwner(frame->locals);
            Code_SetIndexed(cell, &raw.v(), index);
            GC_PopOwner();
        }
    }
    if (raw.v().NeedsFree()) raw.v().Free();
    return p + 16;
}

// ---- comparison ---------------------------------------------------------------------------

namespace {

// A comparison operand by class.
struct SCmp {
    // NUMBER carries d, STRING carries s, PAYLOAD carries the raw 64 bits (the kinds listed are
    // read as plain numbers), and UNSET marks an operand the comparison rejects.
    enum Class { NUMBER, STRING, PAYLOAD, UNSET } cls;
    double d;
    // The exact 64 bits for int64 entries and payload kinds, compared when doubles would lose
    // precision.
    int64_t bits;
    // The value kind, which the strict comparison uses to require matching kinds.
    uint32_t kind;
    SRefString* s;  // borrowed (released with the entry)
};

// Reads one entry at p and advances p by its width. When holds is set, holder owns a reference
// that the caller must free after comparing.
bool ReadCmp(SVMFrame* frame, uint8_t*& p, uint32_t type, SCmp& c, RawValue& holder, bool& holds) {
    const int32_t w = g_VMTypeWidth[type];
    if (!CanPopT(frame, p, type)) return false;
    holds = false;
    c.s = nullptr;
    c.bits = 0;
    c.kind = VALUE_REAL;
    switch (type) {
        case VM_REAL: c.cls = SCmp::NUMBER; c.d = Ld<double>(p); break;
        case VM_FLOAT: c.cls = SCmp::NUMBER; c.d = Ld<float>(p); break;
        case VM_INT32:
        case VM_BOOL: c.cls = SCmp::NUMBER; c.d = Ld<int32_t>(p); break;
        // An int64 keeps both its double form and its exact bits. Kind int64 sends CompareClassic
        // to integer comparison when both sides are int64.
        case VM_INT64: c.cls = SCmp::NUMBER; c.d = double(Ld<int64_t>(p)); c.bits = Ld<int64_t>(p); c.kind = VALUE_INT64; break;
        case VM_STRING: c.cls = SCmp::STRING; c.s = Ld<SRefString*>(p); c.kind = VALUE_STRING; break;
        case VM_VARIABLE: {
            holder.Load(p);
            holds = true;
            const SValue& v = holder.v();
            c.kind = v.Kind();
            switch (c.kind) {
                case VALUE_REAL:
                case VALUE_BOOL: c.cls = SCmp::NUMBER; c.d = v.real; break;
                case VALUE_INT32: c.cls = SCmp::NUMBER; c.d = v.v32; break;
                case VALUE_STRING: c.cls = SCmp::STRING; c.s = v.pString; break;
                case VALUE_UNSET: c.cls = SCmp::UNSET; break;
                // Undefined, int64 values, objects, arrays and other kinds become PAYLOAD with
                // their 64 bits. For example, two undefined values have equal bits and compare as
                // 0.
                default: c.cls = SCmp::PAYLOAD; c.bits = v.v64; c.d = double(v.v64); break;
            }
            break;
        }
        default: c.cls = SCmp::UNSET; break;
    }
    // A string entry's pointer is wrapped in holder as a string value, so freeing holder also
    // releases the stack entry's reference.
    if (type == VM_STRING) {
        holder.Set(0.0, VALUE_STRING);
        memcpy(holder.bytes, &c.s, sizeof c.s);
        holds = true;
    }
    p += w;
    return true;
}

double StringAsNumber(const SRefString* s) {
    const char* text = (s && s->text) ? s->text : "";
    char* end = nullptr;
    // strtod reads as much of a number as it can, so "12abc" gives 12. Only text with no number at
    // all, including a null or empty string, raises the error and gives 0.
    const double d = strtod(text, &end);
    if (end == text) {
        VM_Error("unable to convert string \"%s\" to float", text);
        return 0.0;
    }
    return d;
}

// -1, 0 or 1; 2 when the operands do not order (undefined against a number).
int CompareClassic(const SCmp& a, const SCmp& b) {
    if (a.cls == SCmp::STRING && b.cls == SCmp::STRING) {
        const int c = strcmp(a.s && a.s->text ? a.s->text : "", b.s && b.s->text ? b.s->text : "");
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // When either side is a payload or both are int64, the comparison uses integers. Numbers are
    // converted with RealToI64 and exact bits are used otherwise. A string against a payload, or
    // undefined against a different kind, is unordered.
    if (a.cls == SCmp::PAYLOAD || b.cls == SCmp::PAYLOAD || (a.kind == VALUE_INT64 && b.kind == VALUE_INT64)) {
        if (a.cls == SCmp::STRING || b.cls == SCmp::STRING) return 2;
        const int64_t x = a.cls == SCmp::NUMBER && a.kind != VALUE_INT64 ? RealToI64(a.d) : a.bits;
        const int64_t y = b.cls == SCmp::NUMBER && b.kind != VALUE_INT64 ? RealToI64(b.d) : b.bits;
        if (a.kind != b.kind && (a.kind == VALUE_UNDEFINED || b.kind == VALUE_UNDEFINED)) return 2;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // A string compared with a number is parsed as a number, so "10" against 10 compares equal.
    const double x = a.cls == SCmp::STRING ? StringAsNumber(a.s) : a.d;
    const double y = b.cls == SCmp::STRING ? StringAsNumber(b.s) : b.d;
    double d = x - y;
    // Two equal infinities would subtract to NaN, so they are made equal. Any other NaN difference
    // is unordered.
    if (std::isinf(x) && x == y) d = 0.0;
    const double e = g_CompareEpsilon;
    if (std::isnan(d)) return 2;
    // Differences within g_CompareEpsilon count as equal. For example, with an epsilon of 0.001,
    // 1.0 against 1.0005 gives 0.
    if (d < -e) return -1;
    if (d > e) return 1;
    return 0;
}

}  // namespace

namespace {

// Modes 7 to 13: the object runtime's relational comparison, "in" and loose equality.
uint8_t* CompareObjectModel(uint32_t mode, uint32_t word, uint8_t* sp, SVMFrame* frame) {
    STaken right, left;
    bool rightInVariable = false, leftInVariable = false;
    uint8_t* p = sp;
    // The right operand is on top (type in bits 16 to 19) and the left lies beneath it (type in
    // bits 20 to 23). Both are taken as whole values that the STaken destructors free.
    if (!PopAsValue(frame, p, (word >> 16) & 0xF, right.raw, rightInVariable)) return Underflow(frame, sp);
    right.held = true;
    if (!PopAsValue(frame, p, (word >> 20) & 0xF, left.raw, leftInVariable)) {
        // If the left pop fails, the original sp is returned with the right entry still on the
        // stack, so it must not be freed.
        right.held = false;
        return Underflow(frame, sp);
    }
    left.held = true;
    const bool leftUnset = left.v().Kind() == VALUE_UNSET, rightUnset = right.v().Kind() == VALUE_UNSET;
    // An unset operand raises a reference error whose text depends on the mode, and nothing is
    // pushed.
    if (leftUnset || rightUnset) {
        if (mode <= 10) VM_ThrowReference(frame, "could not find lhs variable on assignment");
        else if (mode == 11) VM_ThrowReference(frame, leftUnset ? "could not find variable before 'in'" : "could not find variable after 'in'");
        else VM_ThrowReference(frame, leftUnset ? "could not find variable before comparison" : "could not find variable after comparison");
        return p;
    }
    if (!g_ObjectModel) {
        VM_ErrorAt(frame, "DoCmp :: Execution Error - comparison kind %u with the object model off", mode);
        return p;
    }
    int32_t result = 0;
    SValue out = SValue::Unset();
    if (mode <= 10) {
        // 7 less, 8 greater, 9 less or equal, 10 greater or equal.
        const bool leftFirst = mode == 7 || mode == 10;
        // Modes 7 and 10 ask whether left is less than right, while 8 and 9 ask whether right is
        // less than left. Modes 9 and 10 negate the answer, so mode 9 computes not (right less
        // than left).
        const int status = leftFirst ? JS_CompareLess(&out, left.v(), right.v(), true)
                                     : JS_CompareLess(&out, right.v(), left.v(), false);
        if (status != JS_DONE) return p;
        // An undefined or unset answer, such as from a NaN operand, leaves the result false for
        // all four modes.
        if (out.Kind() != VALUE_UNDEFINED && out.Kind() != VALUE_UNSET) {
            const bool truth = JS_NumberOf(out) != 0.0;
            result = (mode == 7 || mode == 8) ? truth : !truth;
        }
    } else if (mode == 11) {
        // The "in" test needs an object on the right. The left is converted to a string, and the
        // test is true when the property lookup gives anything other than unset.
        if (right.v().Kind() != VALUE_OBJECT || !right.v().pObj) {
            VM_ThrowType(frame, "right-hand side of in operator must be an object");
            return p;
        }
        SValue name = SValue::Unset();
        const int status = F_JS_ToString(&name, left.v());
        if (status != JS_DONE) {
            if (status == JS_NOT_CONVERTIBLE) VM_ThrowType(frame, "could not convert left-hand side of in operator to a string");
            return p;
        }
        SValue found = SValue::Unset();
        JS_GetProperty(right.v().pObj, &found, JS_TextOf(name));
        result = found.Kind() != VALUE_UNSET;
    } else {
        out.SetReal(0.0);
        // Mode 12 is true when the loose-equality result is nonzero, and mode 13 is true when it
        // is zero.
        if (JS_LooseEquals(&out, left.v(), right.v()) != JS_DONE) return p;
        const bool equal = out.real != 0.0;
        result = mode == 12 ? equal : !equal;
    }
    return PushRaw(frame, p, result, VM_BOOL);
}

}  // namespace

VM_HANDLER(DoCmp) {
    (void)operand;
    // The mode comes from bits 8 to 11. Modes 1 to 6 are ordered comparisons, 7 to 13 go to the
    // object runtime, and 14 and 15 are strict equality.
    const uint32_t mode = (word >> 8) & 0xF;
    const uint32_t typeA = (word >> 16) & 0xF, typeB = (word >> 20) & 0xF;
    if (mode >= 7 && mode <= 13) return CompareObjectModel(mode, word, sp, frame);
    // Two reals (entries or values of kind real) compare without the general reading.
    if (mode >= 1 && mode <= 6) {
        // Accepts only a real entry, or a variable entry whose kind is real. Anything else falls
        // through to the general path, which reports underflow.
        auto real = [frame](const uint8_t* at, uint32_t type, double& d) {
            if (!CanPopT(frame, at, type)) return false;
            if (type == VM_VARIABLE && (Ld<uint32_t>(at + 12) & VALUE_KIND_MASK) != VALUE_REAL) return false;
            if (type != VM_VARIABLE && type != VM_REAL) return false;
            d = Ld<double>(at);
            return true;
        };
        double right, left;
        if (real(sp, typeA, right) && real(sp + g_VMTypeWidth[typeA], typeB, left)) {
            double d = left - right;
            if (std::isinf(left) && left == right) d = 0.0;
            const double e = g_CompareEpsilon;
            const int c = std::isnan(d) ? 2 : d < -e ? -1 : d > e ? 1 : 0;
            // Rows are indexed by mode. The column is c + 1 for c in -1 to 1, and 3 for unordered;
            // for example, a NaN difference reads column 3.
            static const uint8_t kTrue[7][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0},
                                                {1, 0, 1, 1}, {0, 1, 1, 0}, {0, 0, 1, 0}};
            // Columns: c = -1, 0, 1, unordered.
            const int32_t result = kTrue[mode][c == 2 ? 3 : c + 1];
            // Both operands are popped by their widths before the bool result is pushed.
            return PushRaw(frame, sp + g_VMTypeWidth[typeA] + g_VMTypeWidth[typeB], result, VM_BOOL);
        }
    }
    uint8_t* p = sp;
    SCmp right, left;
    RawValue rightHolder, leftHolder;
    bool rightHolds = false, leftHolds = false;
    if (!ReadCmp(frame, p, typeA, right, rightHolder, rightHolds)) return Underflow(frame, sp);
    // On underflow, the original sp is returned with both entries still on the stack, so neither
    // holder is freed.
    if (!ReadCmp(frame, p, typeB, left, leftHolder, leftHolds)) return Underflow(frame, sp);
    int32_t result = 0;
    // An unset operand on either side raises a reference error and leaves the result false.
    if (left.cls == SCmp::UNSET || right.cls == SCmp::UNSET) {
        const bool strict = mode == 14 || mode == 15;
        if (left.cls == SCmp::UNSET)
            VM_ThrowReference(frame, strict ? "could not find variable before '==='/'!=='" : "could not find variable before comparison");
        else
            VM_ThrowReference(frame, strict ? "could not find variable after '==='/'!=='" : "could not find variable after comparison");
    } else if (mode == 14 || mode == 15) {
        // Strict equality first requires equal kinds. It then compares strings by text, non-int64
        // numbers by double value, and int64 values and payloads by their bits.
        bool same = left.kind == right.kind;
        if (same) {
            if (left.cls == SCmp::STRING) same = CompareClassic(left, right) == 0;
            else if (left.cls == SCmp::NUMBER && left.kind != VALUE_INT64) same = left.d == right.d;
            else same = left.bits == right.bits;
        }
        result = (mode == 14) == same;
    } else if (mode >= 1 && mode <= 6) {
        // An unordered result (2) makes every mode false except mode 4, which tests c != 0.
        const int c = CompareClassic(left, right);
        switch (mode) {
            case 1: result = c == -1; break;
            case 2: result = c == -1 || c == 0; break;
            case 3: result = c == 0; break;
            case 4: result = c != 0; break;
            case 5: result = c == 1 || c == 0; break;
            case 6: result = c == 1; break;
        }
    } else {
        VM_ErrorAt(frame, "DoCmp :: Execution Error - comparison kind %u", mode);
    }
    // Both holders are freed after comparing. This releases the references the popped string and
    // variable entries carried.
    if (rightHolds && rightHolder.v().NeedsFree()) rightHolder.v().Free();
    if (leftHolds && leftHolder.v().NeedsFree()) leftHolder.v().Free();
    return PushRaw(frame, p, result, VM_BOOL);
}
