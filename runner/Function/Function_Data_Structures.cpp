// The ds_* built-ins: thin readers of arguments around the container areas
// (Support/Support_Ds*.h).
#include "Function/Function_Data_Structures.h"

#include "Code/Code_Compare.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Platform/DebugConsole.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsGrid.h"
#include "Support/Support_DsMapSecure.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_DsPriority.h"
#include "Support/Support_DsQueue.h"
#include "Support/Support_DsStack.h"

// The one signature every built-in here shares. The two instance arguments are left unnamed
// because no routine in this file reads them.
#define DS_ARGS SValue &result, CInstance *, CInstance *, int argc, SValue *args
// Marks argc as used in the routines that take a fixed number of arguments.
#define DS_UNUSED_ARGC (void)argc

namespace {

// Reports a bad index when the lookup failed, but still returns the null pointer, so every caller
// must test the result before using it.
template <class T>
T* Checked(T* container) {
    if (!container) Ds_ReportBadIndex();
    return container;
}

// Each finder reads argument 0 as the container id. Maps are looked up with DsMap_Get, not a Find
// call.
CDsStack* Stack(const SValue* args) { return Checked(DsStack_Find(KLGI32(args, 0))); }
CDsQueue* Queue(const SValue* args) { return Checked(DsQueue_Find(KLGI32(args, 0))); }
CDsList* List(const SValue* args) { return Checked(DsList_Find(KLGI32(args, 0))); }
CDsMap* Map(const SValue* args) { return Checked(DsMap_Get(KLGI32(args, 0))); }
CDsPriority* Priority(const SValue* args) { return Checked(DsPriority_Find(KLGI32(args, 0))); }

void SetText(SValue& result, const std::string& text) { result.SetString(text.c_str()); }
// The third argument counts only when exactly three arguments were passed and it is above 0. With
// two arguments the flag is false.
bool LegacyFlag(int argc, const SValue* args) { return argc == 3 && KLGI32(args, 2) > 0; }

}  // namespace

// ---- shared ------------------------------------------------------------------------

void F_ds_set_precision(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    // The precision is read as a real from argument 0. Nothing is written to result.
    DsPrecision_Set(KLGR(args, 0));
}

void F_ds_exists(DS_ARGS) {
    DS_UNUSED_ARGC;
    // Turns the boolean from Ds_Exists, called on the first two arguments as integers, into 1 or
    // 0.
    result.SetReal(Ds_Exists(KLGI32(args, 0), KLGI32(args, 1)) ? 1.0 : 0.0);
}

// ---- stacks ------------------------------------------------------------------------

void F_ds_stack_create(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)args;
    result.SetReal(DsStack_Create());
}
void F_ds_stack_destroy(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    // An id that Destroy refuses is reported. A success reports nothing.
    if (!DsStack_Destroy(KLGI32(args, 0))) Ds_ReportBadIndex();
}
void F_ds_stack_clear(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (CDsStack* s = Stack(args)) s->Clear();
}
void F_ds_stack_copy(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    // The destination is looked up first. The source is only looked up when the destination
    // exists, and one report covers either one missing.
    CDsStack* d = DsStack_Find(KLGI32(args, 0));
    CDsStack* s = d ? DsStack_Find(KLGI32(args, 1)) : nullptr;
    if (!d || !s) return Ds_ReportBadIndex();
    d->Assign(*s);
}
void F_ds_stack_size(DS_ARGS) {
    DS_UNUSED_ARGC;
    // When the stack is missing, result is left as the caller passed it, after the report from
    // Checked.
    if (CDsStack* s = Stack(args)) result.SetReal(s->Size());
}
void F_ds_stack_empty(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsStack* s = Stack(args)) result.SetReal(s->Empty() ? 1.0 : 0.0);
}
void F_ds_stack_push(DS_ARGS) {
    // The routine is variadic (-1 in the table). Fewer than two arguments counts as a bad index,
    // and the lookup is skipped. The values are then pushed from left to right.
    CDsStack* s = argc >= 2 ? DsStack_Find(KLGI32(args, 0)) : nullptr;
    (void)result;
    if (!s) return Ds_ReportBadIndex();
    for (int i = 1; i < argc; ++i) s->Push(args[i]);
}
void F_ds_stack_pop(DS_ARGS) {
    DS_UNUSED_ARGC;
    // A null from Pop leaves result untouched.
    if (CDsStack* s = Stack(args))
        if (SValue* v = s->Pop()) Ds_CopyOut(result, *v);
}
void F_ds_stack_top(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsStack* s = Stack(args))
        if (SValue* v = s->Top()) Ds_CopyOut(result, *v);
}
void F_ds_stack_write(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsStack* s = Stack(args)) SetText(result, s->WriteToString());
}
void F_ds_stack_read(DS_ARGS) {
    (void)result;
    // The text comes from argument 1. The third argument is read only through LegacyFlag.
    if (CDsStack* s = Stack(args)) s->ReadFromString(KLGS(args, 1), LegacyFlag(argc, args));
}

// ---- queues ------------------------------------------------------------------------

void F_ds_queue_create(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)args;
    result.SetReal(DsQueue_Create());
}
void F_ds_queue_destroy(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (!DsQueue_Destroy(KLGI32(args, 0))) Ds_ReportBadIndex();
}
void F_ds_queue_clear(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (CDsQueue* q = Queue(args)) q->Clear();
}
void F_ds_queue_copy(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    CDsQueue* d = DsQueue_Find(KLGI32(args, 0));
    CDsQueue* s = d ? DsQueue_Find(KLGI32(args, 1)) : nullptr;
    if (!d || !s) return Ds_ReportBadIndex();
    d->Assign(*s);
}
void F_ds_queue_size(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsQueue* q = Queue(args)) result.SetReal(q->Size());
}
void F_ds_queue_empty(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsQueue* q = Queue(args)) result.SetReal(q->Empty() ? 1.0 : 0.0);
}
void F_ds_queue_enqueue(DS_ARGS) {
    (void)result;
    // Unlike the stack push, a call with fewer than two arguments returns silently, with no report
    // and no lookup.
    if (argc < 2) return;
    if (CDsQueue* q = Queue(args))
        for (int i = 1; i < argc; ++i) q->Enqueue(args[i]);
}
void F_ds_queue_dequeue(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsQueue* q = Queue(args))
        if (SValue* v = q->Dequeue()) Ds_CopyOut(result, *v);
}
void F_ds_queue_head(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsQueue* q = Queue(args))
        if (SValue* v = q->Head()) Ds_CopyOut(result, *v);
}
void F_ds_queue_tail(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsQueue* q = Queue(args))
        if (SValue* v = q->Tail()) Ds_CopyOut(result, *v);
}
void F_ds_queue_write(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsQueue* q = Queue(args)) SetText(result, q->WriteToString());
}
void F_ds_queue_read(DS_ARGS) {
    (void)result;
    if (CDsQueue* q = Queue(args)) q->ReadFromString(KLGS(args, 1), LegacyFlag(argc, args));
}

// ---- lists -------------------------------------------------------------------------

void F_ds_list_create(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)args;
    result.SetReal(DsList_Create());
}
void F_ds_list_destroy(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    const int32_t id = KLGI32(args, 0);
    // A freed id inside the pool is not reported. For example, with a pool count of 4, freeing id
    // 2 twice reports nothing, while id 7 or -1 is reported.
    if (DsList_Destroy(id)) return;
    // An empty slot inside the pool is silent.
    if (id < 0 || id >= DsList_PoolCount()) Ds_ReportBadIndex();
}
void F_ds_list_clear(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (CDsList* l = List(args)) l->Clear();
}
void F_ds_list_copy(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    CDsList* d = DsList_Find(KLGI32(args, 0));
    CDsList* s = d ? DsList_Find(KLGI32(args, 1)) : nullptr;
    if (!d || !s) return Ds_ReportBadIndex();
    // The list's Assign takes the source by pointer, while the other containers take it by
    // reference.
    d->Assign(s);
}
void F_ds_list_size(DS_ARGS) {
    DS_UNUSED_ARGC;
    CDsList* l = List(args);
    // A missing list still sets the result to 0, unlike the stack and queue size routines, which
    // leave it untouched.
    result.SetReal(l ? l->Size() : 0);
}
void F_ds_list_empty(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsList* l = List(args)) result.SetReal(l->Empty() ? 1.0 : 0.0);
}
void F_ds_list_add(DS_ARGS) {
    (void)result;
    CDsList* l = argc >= 2 ? DsList_Find(KLGI32(args, 0)) : nullptr;
    if (!l) return Ds_ReportBadIndex();
    for (int i = 1; i < argc; ++i) l->Add(args[i]);
}
void F_ds_list_insert(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    // Argument 1 is the position and argument 2 is the value. Bounds are left to Insert.
    if (CDsList* l = List(args)) l->Insert(KLGI32(args, 1), args[2]);
}
void F_ds_list_replace(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (CDsList* l = List(args)) l->Replace(KLGI32(args, 1), args[2]);
}
void F_ds_list_delete(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (CDsList* l = List(args)) l->Delete(KLGI32(args, 1));
}
void F_ds_list_find_index(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsList* l = List(args)) result.SetReal(l->FindIndex(args[1]));
}
void F_ds_list_find_value(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsList* l = List(args))
        if (SValue* v = l->GetItem(KLGI32(args, 1))) Ds_CopyOut(result, *v);
}
// The result is preset to -1, so a missing list or item returns -1. Otherwise the mark is ORed
// into the stored item's kind in place, and the marked item is copied out.
static void MarkListItem(SValue& result, const SValue* args, uint32_t mark) {
    result.SetReal(-1.0);
    if (CDsList* l = List(args)) {
        if (SValue* v = l->GetItem(KLGI32(args, 1))) {
            v->kind |= mark;
            Ds_CopyOut(result, *v);
        }
    }
}
void F_ds_list_mark_as_list(DS_ARGS) {
    DS_UNUSED_ARGC;
    MarkListItem(result, args, VALUE_MARK_NESTED_LIST);
}
void F_ds_list_mark_as_map(DS_ARGS) {
    DS_UNUSED_ARGC;
    MarkListItem(result, args, VALUE_MARK_NESTED_MAP);
}
void F_ds_list_sort(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    // Argument 1 is read as a boolean and handed to Sort.
    if (CDsList* l = List(args)) l->Sort(KLGB(args, 1));
}
void F_ds_list_shuffle(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (CDsList* l = List(args)) l->Shuffle();
}
void F_ds_list_write(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsList* l = List(args)) SetText(result, l->WriteToString());
}
void F_ds_list_read(DS_ARGS) {
    (void)result;
    if (CDsList* l = List(args)) l->ReadFromString(KLGS(args, 1), LegacyFlag(argc, args));
}
void F_ds_list_set(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    // The id is read before the lookup so the negative-index message can name the list.
    const int32_t id = KLGI32(args, 0);
    CDsList* l = List(args);
    if (!l) return;
    const int32_t position = KLGI32(args, 1);
    if (position < 0) {
        // A negative position is only logged to the debug console, not raised as a VM error as
        // SetChecked does, and the list is left unchanged.
        g_pDebugConsole->Output("LIST %d index is negative (%d)\n", id, position);
        return;
    }
    l->Set(position, args[2], nullptr);
}
// A negative position raises VM_Error and returns false without touching the list. Otherwise out
// is passed on to Set.
static bool SetChecked(CDsList* l, int32_t position, const SValue& value, SValue* out) {
    if (position < 0) {
        VM_Error("DS_LIST index is negative (%d)\n", position);
        return false;
    }
    l->Set(position, value, out);
    return true;
}
void F_ds_list_set_pre(DS_ARGS) {
    DS_UNUSED_ARGC;
    CDsList* l = List(args);
    // The result is the new value from argument 2, and it is copied only after a successful set.
    if (l && SetChecked(l, KLGI32(args, 1), args[2], nullptr)) Ds_CopyOut(result, args[2]);
}
void F_ds_list_set_post(DS_ARGS) {
    DS_UNUSED_ARGC;
    // The result slot is passed to Set as its out value.
    if (CDsList* l = List(args)) SetChecked(l, KLGI32(args, 1), args[2], &result);
}

// ---- maps (every body under "DsMutex") ------------------------------------------

#define MAP_LOCK DsMutexLock mapLock

void F_ds_map_create(DS_ARGS) {
    MAP_LOCK;
    // With exactly one argument, its integer is passed to DsMap_Create. Any other count passes
    // 256.
    result.SetReal(DsMap_Create(argc == 1 ? KLGI32(args, 0) : 256));
}
void F_ds_map_destroy(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    MAP_LOCK;
    // An unknown id is not reported here, unlike the other destroy routines.
    DsMap_DestroyIndex(KLGI32(args, 0));
}
void F_ds_map_clear(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    MAP_LOCK;
    if (CDsMap* m = Map(args)) m->Clear();
}
void F_ds_map_copy(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    MAP_LOCK;
    CDsMap* d = DsMap_Get(KLGI32(args, 0));
    CDsMap* s = d ? DsMap_Get(KLGI32(args, 1)) : nullptr;
    if (!d || !s) return Ds_ReportBadIndex();
    d->Assign(*s);
}
void F_ds_map_size(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    if (CDsMap* m = Map(args)) result.SetReal(m->Size());
}
void F_ds_map_empty(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    if (CDsMap* m = Map(args)) result.SetReal(m->Empty() ? 1.0 : 0.0);
}
void F_ds_map_add(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    // The result is preset to 0, so a missing map gives 0 as well as the report.
    result.SetReal(0.0);
    if (CDsMap* m = Map(args)) result.SetReal(m->Add(args[1], args[2]) ? 1.0 : 0.0);
}
void F_ds_map_set(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    MAP_LOCK;
    if (CDsMap* m = Map(args)) m->Set(args[1], args[2], nullptr);
}
void F_ds_map_set_pre(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    // The value is copied into result before the map is looked up, so result holds the value even
    // when the map is missing.
    Ds_CopyOut(result, args[2]);
    if (CDsMap* m = Map(args)) m->Set(args[1], args[2], nullptr);
}
void F_ds_map_set_post(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    if (CDsMap* m = Map(args)) m->Set(args[1], args[2], &result);
}
// The value counts only when it is a real naming an existing map or list, and that lookup happens
// under the same lock. The stored copy's kind is replaced outright by the mark.
static void AddNested(SValue& result, const SValue* args, bool isMap) {
    MAP_LOCK;
    result.SetReal(0.0);
    CDsMap* m = Map(args);
    if (!m) return;
    const SValue& v = args[2];
    // The real id is truncated by the cast, so 3.7 looks up container 3.
    const bool valid = v.kind == VALUE_REAL &&
                       (isMap ? DsMap_Get(static_cast<int32_t>(v.real)) != nullptr
                              : DsList_Find(static_cast<int32_t>(v.real)) != nullptr);
    if (!valid) {
        Code_Error_Report(isMap ? "Invalid map index for value" : "Invalid list index for value", false);
        return;
    }
    SValue marked = v;
    marked.kind = isMap ? VALUE_MARK_NESTED_MAP : VALUE_MARK_NESTED_LIST;
    result.SetReal(m->Add(args[1], marked) ? 1.0 : 0.0);
}
void F_ds_map_add_list(DS_ARGS) {
    DS_UNUSED_ARGC;
    AddNested(result, args, false);
}
void F_ds_map_add_map(DS_ARGS) {
    DS_UNUSED_ARGC;
    AddNested(result, args, true);
}
void F_ds_map_replace(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    result.SetReal(0.0);
    if (CDsMap* m = Map(args)) result.SetReal(m->Replace(args[1], args[2]) ? 1.0 : 0.0);
}
static void ReplaceNested(SValue& result, const SValue* args, bool isMap) {
    MAP_LOCK;
    result.SetReal(0.0);
    // The map's own id is kept so that argument 2 can be compared against it.
    const int32_t mapId = KLGI32(args, 0);
    CDsMap* m = Map(args);
    if (!m) return;
    // Unlike AddNested, the id is read with KLGI32 and its kind is not checked to be a real.
    const int32_t id = KLGI32(args, 2);
    // A map given as its own replacement value is refused with a report, and the result stays 0.
    if (isMap && id == mapId) return Code_Error_Report("Unable to use same map for replace", false);
    if (isMap ? !DsMap_Get(id) : !DsList_Find(id))
        return Code_Error_Report(isMap ? "Invalid map index for value" : "Invalid list index for value", false);
    SValue marked = args[2];
    // Keeps the low 28 bits of the value's kind and clears the top four before ORing in the nested
    // mark.
    marked.kind = (marked.kind & 0x0FFFFFFFu) | (isMap ? VALUE_MARK_NESTED_MAP : VALUE_MARK_NESTED_LIST);
    result.SetReal(m->Replace(args[1], marked) ? 1.0 : 0.0);
}
void F_ds_map_replace_list(DS_ARGS) {
    DS_UNUSED_ARGC;
    ReplaceNested(result, args, false);
}
void F_ds_map_replace_map(DS_ARGS) {
    DS_UNUSED_ARGC;
    ReplaceNested(result, args, true);
}
void F_ds_map_delete(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    MAP_LOCK;
    if (CDsMap* m = Map(args)) m->Delete(args[1]);
}
void F_ds_map_exists(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    if (CDsMap* m = Map(args)) result.SetReal(m->Exists(args[1]) ? 1.0 : 0.0);
}
void F_ds_map_find_value(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    if (CDsMap* m = Map(args))
        if (SDsMapEntry* e = m->Find(args[1])) Ds_CopyOut(result, e->value);
}
// A null key, meaning there is no such first, last, next or previous key, leaves result untouched.
static void KeyOut(SValue& result, const SValue* key) {
    if (key) Ds_CopyOut(result, *key);
}
void F_ds_map_find_first(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    if (CDsMap* m = Map(args)) KeyOut(result, m->FindFirst());
}
void F_ds_map_find_last(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    if (CDsMap* m = Map(args)) KeyOut(result, m->FindLast());
}
void F_ds_map_find_next(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    // Argument 1 is the key to step from.
    if (CDsMap* m = Map(args)) KeyOut(result, m->FindNext(args[1]));
}
void F_ds_map_find_previous(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    if (CDsMap* m = Map(args)) KeyOut(result, m->FindPrevious(args[1]));
}
void F_ds_map_write(DS_ARGS) {
    DS_UNUSED_ARGC;
    MAP_LOCK;
    if (CDsMap* m = Map(args)) SetText(result, m->WriteToString());
}
void F_ds_map_read(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    MAP_LOCK;
    // Map text is read without any legacy flag; only arguments 0 and 1 are used.
    if (CDsMap* m = Map(args)) m->ReadFromString(KLGS(args, 1));
}

// ---- priority queues -------------------------------------------------------------

void F_ds_priority_create(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)args;
    result.SetReal(DsPriority_Create());
}
void F_ds_priority_destroy(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (!DsPriority_Destroy(KLGI32(args, 0))) Ds_ReportBadIndex();
}
void F_ds_priority_clear(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (CDsPriority* p = Priority(args)) p->Clear();
}
void F_ds_priority_copy(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    CDsPriority* d = DsPriority_Find(KLGI32(args, 0));
    CDsPriority* s = d ? DsPriority_Find(KLGI32(args, 1)) : nullptr;
    if (!d || !s) return Ds_ReportBadIndex();
    d->Assign(*s);
}
void F_ds_priority_size(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsPriority* p = Priority(args)) result.SetReal(p->Size());
}
void F_ds_priority_empty(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsPriority* p = Priority(args)) result.SetReal(p->Empty() ? 1.0 : 0.0);
}
void F_ds_priority_add(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    // Arguments 1 and 2 are passed to Add in that order.
    if (CDsPriority* p = Priority(args)) p->Add(args[1], args[2]);
}
void F_ds_priority_change_priority(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (CDsPriority* p = Priority(args)) p->ChangePriority(args[1], args[2]);
}
void F_ds_priority_find_priority(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsPriority* p = Priority(args))
        if (const SValue* v = p->FindPriority(args[1])) Ds_CopyOut(result, *v);
}
void F_ds_priority_delete_value(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (CDsPriority* p = Priority(args)) p->DeleteValue(args[1]);
}
void F_ds_priority_find_min(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsPriority* p = Priority(args))
        if (const SValue* v = p->FindMin()) Ds_CopyOut(result, *v);
}
void F_ds_priority_find_max(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsPriority* p = Priority(args))
        if (const SValue* v = p->FindMax()) Ds_CopyOut(result, *v);
}
void F_ds_priority_delete_min(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsPriority* p = Priority(args)) {
        // The result is preset to 0, so it stays 0 when DeleteMin has nothing to write into it. A
        // missing queue leaves result untouched.
        result.SetReal(0.0);
        p->DeleteMin(result);
    }
}
void F_ds_priority_delete_max(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsPriority* p = Priority(args)) {
        result.SetReal(0.0);
        p->DeleteMax(result);
    }
}
void F_ds_priority_write(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsPriority* p = Priority(args)) SetText(result, p->WriteToString());
}
void F_ds_priority_read(DS_ARGS) {
    (void)result;
    // Unlike LegacyFlag, the third argument is read with KLGB rather than compared with 0.
    if (CDsPriority* p = Priority(args)) p->ReadFromString(KLGS(args, 1), argc == 3 && KLGB(args, 2));
}

// ---- grids -------------------------------------------------------------------------

namespace {

// Starts true. DsGrid_SelectAccessors changes it, and it also gates the warning about grids with
// mixed types in ExtremeOut.
bool s_gridValidating = true;

// The index parameter picks which argument holds the grid id; every call in this file uses the
// default of 0.
CDsGrid* Grid(const SValue* args, int index = 0) { return Checked(DsGrid_Find(KLGI32(args, index))); }

void LogOutOfBounds(int32_t id, int32_t x, int32_t y, const CDsGrid& grid) {
    g_pDebugConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y, grid.Width(),
                            grid.Height());
}

// The grid and cell of (id, x, y) when both exist; logs a cell outside.
CDsGrid* GridCell(const SValue* args, int32_t* x, int32_t* y) {
    // The coordinates are read only once the grid exists. A cell outside the grid is logged rather
    // than reported, and the null return makes the caller do nothing.
    CDsGrid* g = Grid(args);
    if (!g) return nullptr;
    *x = KLGI32(args, 1);
    *y = KLGI32(args, 2);
    if (g->Inside(*x, *y)) return g;
    LogOutOfBounds(KLGI32(args, 0), *x, *y, *g);
    return nullptr;
}

// The operand is argument 3, applied to the one cell at arguments 1 and 2.
void CellOp(const SValue* args, DsGridOp op) {
    int32_t x, y;
    if (CDsGrid* g = GridCell(args, &x, &y)) DsGrid_ApplyOp(op, g->Cell(x, y), args[3]);
}

// Hands the four integers starting at argument first to CDsGrid::Rectangle, which decides how they
// are ordered or clipped.
SDsGridArea RectangleArgs(const CDsGrid& g, const SValue* args, int first) {
    return g.Rectangle(KLGI32(args, first), KLGI32(args, first + 1), KLGI32(args, first + 2), KLGI32(args, first + 3));
}

SDsGridArea DiskArgs(const CDsGrid& g, const SValue* args) {
    // Reads arguments 1 to 3 as reals and hands them to CDsGrid::Disk.
    return g.Disk(KLGR(args, 1), KLGR(args, 2), KLGR(args, 3));
}

void RegionOp(const SValue* args, DsGridOp op) {
    // A rectangle takes arguments 1 to 4, so its value is argument 5. A disk takes arguments 1 to
    // 3, so its value is argument 4.
    if (CDsGrid* g = Grid(args)) g->Apply(op, RectangleArgs(*g, args, 1), args[5]);
}

void DiskOp(const SValue* args, DsGridOp op) {
    if (CDsGrid* g = Grid(args)) g->Apply(op, DiskArgs(*g, args), args[4]);
}

void GridRegionOp(const SValue* args, DsGridOp op) {
    CDsGrid* d = DsGrid_Find(KLGI32(args, 0));
    CDsGrid* s = d ? DsGrid_Find(KLGI32(args, 1)) : nullptr;
    // The same lookup order as the copy routines: the source is looked up only when the
    // destination exists.
    if (!d || !s) return Ds_ReportBadIndex();
    // Arguments 2 to 7 are passed to ApplyGridRegion as integers, in order.
    d->ApplyGridRegion(op, *s, KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4), KLGI32(args, 5), KLGI32(args, 6),
                       KLGI32(args, 7));
}

// The callers pass sign 1 for a maximum and -1 for a minimum. A null from Extreme leaves result
// untouched. The mixed-type warning is printed only while validation is on.
void ExtremeOut(SValue& result, const CDsGrid& g, const SDsGridArea& area, int sign, const char* builtin) {
    bool mixed = false;
    if (const SValue* v = g.Extreme(area, sign, &mixed)) Ds_CopyOut(result, *v);
    if (mixed && s_gridValidating)
        g_pDebugConsole->Output("Warning:: %s called on grid with mix of strings and numerical values\n", builtin);
}

void MeanOut(SValue& result, const CDsGrid& g, const SDsGridArea& area, bool mean) {
    int32_t count = 0;
    const double sum = g.SumReals(area, &count);
    // A mean over no real cells gives 0 rather than dividing by zero. For example, a sum of 10
    // over 4 reals gives 2.5. When mean is false the count is ignored.
    result.SetReal(mean ? (count ? sum / count : 0.0) : sum);
}

// which: 0 exists, 1 x, 2 y.
void ValueOut(SValue& result, const CDsGrid& g, const SDsGridArea& area, const SValue& value, int which) {
    // Both coordinates start at -1, and that is what the x and y queries return unless FindValue
    // writes them.
    int32_t x = -1, y = -1;
    const bool found = g.FindValue(area, value, &x, &y);
    result.SetReal(which == 0 ? (found ? 1.0 : 0.0) : which == 1 ? x : y);
}

}  // namespace

void F_ds_grid_create(DS_ARGS) {
    DS_UNUSED_ARGC;
    result.SetReal(DsGrid_Create(KLGI32(args, 0), KLGI32(args, 1)));
}
void F_ds_grid_destroy(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (!DsGrid_Destroy(KLGI32(args, 0))) Ds_ReportBadIndex();
}
void F_ds_grid_copy(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    CDsGrid* d = DsGrid_Find(KLGI32(args, 0));
    CDsGrid* s = d ? DsGrid_Find(KLGI32(args, 1)) : nullptr;
    if (!d || !s) return Ds_ReportBadIndex();
    d->Assign(*s);
}
void F_ds_grid_resize(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (CDsGrid* g = Grid(args)) g->Resize(KLGI32(args, 1), KLGI32(args, 2));
}
void F_ds_grid_width(DS_ARGS) {
    DS_UNUSED_ARGC;
    CDsGrid* g = Grid(args);
    // A missing grid gives 0, after the report from Checked.
    result.SetReal(g ? g->Width() : 0);
}
void F_ds_grid_height(DS_ARGS) {
    DS_UNUSED_ARGC;
    CDsGrid* g = Grid(args);
    result.SetReal(g ? g->Height() : 0);
}
void F_ds_grid_clear(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (CDsGrid* g = Grid(args)) g->Clear(args[1]);
}
void F_ds_grid_set(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    CellOp(args, DsGridOp::Set);
}
void F_ds_grid_get(DS_ARGS) {
    DS_UNUSED_ARGC;
    int32_t x, y;
    // A cell outside the grid leaves result untouched after the log message.
    if (CDsGrid* g = GridCell(args, &x, &y)) Ds_CopyOut(result, g->Cell(x, y));
}
// The release-mode pair. Scripts are trusted to pass a live grid and a cell
// inside it; a wrong one is still refused, silently, rather than read or
// written outside the grid.
static void F_ds_grid_set_unchecked(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    // Nothing is reported or logged here. A missing grid or a cell outside it just leaves both the
    // grid and result unchanged.
    CDsGrid* g = DsGrid_Find(KLGI32(args, 0));
    const int32_t x = KLGI32(args, 1), y = KLGI32(args, 2);
    if (g && g->Inside(x, y)) g->SetCell(x, y, args[3]);
}
static void F_ds_grid_get_unchecked(DS_ARGS) {
    DS_UNUSED_ARGC;
    CDsGrid* g = DsGrid_Find(KLGI32(args, 0));
    const int32_t x = KLGI32(args, 1), y = KLGI32(args, 2);
    if (g && g->Inside(x, y)) Ds_CopyOut(result, g->Cell(x, y));
}
void F_ds_grid_set_pre(DS_ARGS) {
    DS_UNUSED_ARGC;
    int32_t x, y;
    if (CDsGrid* g = GridCell(args, &x, &y)) {
        g->SetCell(x, y, args[3]);
        // The pre form copies the cell after the write, so result is the new value.
        Ds_CopyOut(result, g->Cell(x, y));
    }
}
void F_ds_grid_set_post(DS_ARGS) {
    DS_UNUSED_ARGC;
    int32_t x, y;
    if (CDsGrid* g = GridCell(args, &x, &y)) {
        // The post form copies the cell before the write, so result is the old value.
        Ds_CopyOut(result, g->Cell(x, y));
        g->SetCell(x, y, args[3]);
    }
}
void F_ds_grid_add(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    CellOp(args, DsGridOp::Add);
}
void F_ds_grid_multiply(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    CellOp(args, DsGridOp::Multiply);
}
void F_ds_grid_set_region(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    RegionOp(args, DsGridOp::Set);
}
void F_ds_grid_add_region(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    RegionOp(args, DsGridOp::Add);
}
void F_ds_grid_multiply_region(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    RegionOp(args, DsGridOp::Multiply);
}
void F_ds_grid_set_disk(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    DiskOp(args, DsGridOp::Set);
}
void F_ds_grid_add_disk(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    DiskOp(args, DsGridOp::Add);
}
void F_ds_grid_multiply_disk(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    DiskOp(args, DsGridOp::Multiply);
}
void F_ds_grid_set_grid_region(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    GridRegionOp(args, DsGridOp::Set);
}
void F_ds_grid_add_grid_region(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    GridRegionOp(args, DsGridOp::Add);
}
void F_ds_grid_multiply_grid_region(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    GridRegionOp(args, DsGridOp::Multiply);
}
void F_ds_grid_get_sum(DS_ARGS) {
    DS_UNUSED_ARGC;
    CDsGrid* g = Grid(args);
    if (!g) return;
    // Rectangle arguments 1 to 4. This routine sums the cells itself rather than going through
    // MeanOut and SumReals.
    const SDsGridArea area = RectangleArgs(*g, args, 1);
    double sum = 0;
    // Both bounds are inclusive. Each cell is read as a real through KLGR, and an empty area gives
    // 0.
    if (!area.Empty())
        for (int32_t x = area.x0; x <= area.x1; ++x)
            for (int32_t y = area.y0; y <= area.y1; ++y) sum += KLGR(&g->Cell(x, y), 0);
    result.SetReal(sum);
}
void F_ds_grid_get_max(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsGrid* g = Grid(args)) ExtremeOut(result, *g, RectangleArgs(*g, args, 1), 1, "ds_grid_get_max");
}
void F_ds_grid_get_min(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsGrid* g = Grid(args)) ExtremeOut(result, *g, RectangleArgs(*g, args, 1), -1, "ds_grid_get_min");
}
void F_ds_grid_get_mean(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsGrid* g = Grid(args)) MeanOut(result, *g, RectangleArgs(*g, args, 1), true);
}
void F_ds_grid_get_disk_sum(DS_ARGS) {
    DS_UNUSED_ARGC;
    // Passing false makes MeanOut return the plain sum.
    if (CDsGrid* g = Grid(args)) MeanOut(result, *g, DiskArgs(*g, args), false);
}
void F_ds_grid_get_disk_max(DS_ARGS) {
    DS_UNUSED_ARGC;
    // The maximum's warning names the rectangle form, as it always has.
    if (CDsGrid* g = Grid(args)) ExtremeOut(result, *g, DiskArgs(*g, args), 1, "ds_grid_get_max");
}
void F_ds_grid_get_disk_min(DS_ARGS) {
    DS_UNUSED_ARGC;
    // Unlike the disk maximum, this warning names the disk form.
    if (CDsGrid* g = Grid(args)) ExtremeOut(result, *g, DiskArgs(*g, args), -1, "ds_grid_get_disk_min");
}
void F_ds_grid_get_disk_mean(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsGrid* g = Grid(args)) MeanOut(result, *g, DiskArgs(*g, args), true);
}
void F_ds_grid_value_exists(DS_ARGS) {
    DS_UNUSED_ARGC;
    // For the rectangle forms the value to find is argument 5. For the disk forms it is argument
    // 4.
    if (CDsGrid* g = Grid(args)) ValueOut(result, *g, RectangleArgs(*g, args, 1), args[5], 0);
}
void F_ds_grid_value_x(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsGrid* g = Grid(args)) ValueOut(result, *g, RectangleArgs(*g, args, 1), args[5], 1);
}
void F_ds_grid_value_y(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsGrid* g = Grid(args)) ValueOut(result, *g, RectangleArgs(*g, args, 1), args[5], 2);
}
void F_ds_grid_value_disk_exists(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsGrid* g = Grid(args)) ValueOut(result, *g, DiskArgs(*g, args), args[4], 0);
}
void F_ds_grid_value_disk_x(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsGrid* g = Grid(args)) ValueOut(result, *g, DiskArgs(*g, args), args[4], 1);
}
void F_ds_grid_value_disk_y(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsGrid* g = Grid(args)) ValueOut(result, *g, DiskArgs(*g, args), args[4], 2);
}
void F_ds_grid_shuffle(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    if (CDsGrid* g = Grid(args)) g->Shuffle();
}
void F_ds_grid_sort(DS_ARGS) {
    DS_UNUSED_ARGC;
    (void)result;
    // Argument 1 is read as an integer and argument 2 as a boolean, and both go to Sort.
    if (CDsGrid* g = Grid(args)) g->Sort(KLGI32(args, 1), KLGB(args, 2));
}
void F_ds_grid_write(DS_ARGS) {
    DS_UNUSED_ARGC;
    if (CDsGrid* g = Grid(args)) SetText(result, g->WriteToString());
}
void F_ds_grid_read(DS_ARGS) {
    (void)result;
    if (CDsGrid* g = Grid(args)) g->ReadFromString(KLGS(args, 1), LegacyFlag(argc, args));
}

bool DsGrid_Validating() { return s_gridValidating; }

// Sets the flag first, then swaps the routines registered under ds_grid_set and ds_grid_get. The
// validating pair logs cells outside the grid, while the unchecked pair refuses them silently.
void DsGrid_SelectAccessors(bool validate) {
    s_gridValidating = validate;
    Function_Replace("ds_grid_set", validate ? F_ds_grid_set : F_ds_grid_set_unchecked);
    Function_Replace("ds_grid_get", validate ? F_ds_grid_get : F_ds_grid_get_unchecked);
}

// ---- registration --------------------------------------------------------------------

void InitDSFunctions() {
    // One table row: the script-visible name, the routine and its argument count.
    struct SEntry {
        const char* name;
        BuiltinRoutine routine;
        // -1 is given for the variadic routines: stack push, queue enqueue and list add.
        int argumentCount;
    };
// Stringifies the name and pastes an F_ prefix, so every name in the table needs a matching F_
// function declared before this point.
#define DS(name, count) {#name, F_##name, count}
    static const SEntry kEntries[] = {
        DS(ds_set_precision, 1), DS(ds_exists, 2),
        DS(ds_stack_create, 0), DS(ds_stack_destroy, 1), DS(ds_stack_clear, 1), DS(ds_stack_copy, 2),
        DS(ds_stack_size, 1), DS(ds_stack_empty, 1), DS(ds_stack_push, -1), DS(ds_stack_pop, 1),
        DS(ds_stack_top, 1), DS(ds_stack_write, 1), DS(ds_stack_read, 2),
        DS(ds_queue_create, 0), DS(ds_queue_destroy, 1), DS(ds_queue_clear, 1), DS(ds_queue_copy, 2),
        DS(ds_queue_size, 1), DS(ds_queue_empty, 1), DS(ds_queue_enqueue, -1), DS(ds_queue_dequeue, 1),
        DS(ds_queue_head, 1), DS(ds_queue_tail, 1), DS(ds_queue_write, 1), DS(ds_queue_read, 2),
        DS(ds_list_create, 0), DS(ds_list_destroy, 1), DS(ds_list_clear, 1), DS(ds_list_copy, 2),
        DS(ds_list_size, 1), DS(ds_list_empty, 1), DS(ds_list_add, -1), DS(ds_list_insert, 3),
        DS(ds_list_replace, 3), DS(ds_list_delete, 2), DS(ds_list_find_index, 2), DS(ds_list_find_value, 2),
        DS(ds_list_mark_as_list, 2), DS(ds_list_mark_as_map, 2), DS(ds_list_sort, 2), DS(ds_list_shuffle, 1),
        DS(ds_list_write, 1), DS(ds_list_read, 2), DS(ds_list_set, 3), DS(ds_list_set_pre, 3),
        DS(ds_list_set_post, 3),
        DS(ds_map_create, 0), DS(ds_map_destroy, 1), DS(ds_map_clear, 1), DS(ds_map_copy, 2),
        DS(ds_map_size, 1), DS(ds_map_empty, 1), DS(ds_map_add, 3), DS(ds_map_set, 3),
        DS(ds_map_set_pre, 3), DS(ds_map_set_post, 3), DS(ds_map_add_list, 3), DS(ds_map_add_map, 3),
        DS(ds_map_replace, 3), DS(ds_map_replace_list, 3), DS(ds_map_replace_map, 3), DS(ds_map_delete, 2),
        DS(ds_map_exists, 2), DS(ds_map_find_value, 2), DS(ds_map_find_first, 1), DS(ds_map_find_last, 1),
        DS(ds_map_find_next, 2), DS(ds_map_find_previous, 2), DS(ds_map_write, 1), DS(ds_map_read, 2),
        DS(ds_map_secure_save, 2), DS(ds_map_secure_save_buffer, 2), DS(ds_map_secure_load, 1),
        DS(ds_map_secure_load_buffer, 1),
        DS(ds_priority_create, 0), DS(ds_priority_destroy, 1), DS(ds_priority_clear, 1), DS(ds_priority_copy, 2),
        DS(ds_priority_size, 1), DS(ds_priority_empty, 1), DS(ds_priority_add, 3),
        DS(ds_priority_change_priority, 3), DS(ds_priority_find_priority, 2), DS(ds_priority_delete_value, 2),
        DS(ds_priority_find_min, 1), DS(ds_priority_find_max, 1), DS(ds_priority_delete_min, 1),
        DS(ds_priority_delete_max, 1), DS(ds_priority_write, 1), DS(ds_priority_read, 2),
        DS(ds_grid_create, 2), DS(ds_grid_destroy, 1), DS(ds_grid_copy, 2), DS(ds_grid_resize, 3),
        DS(ds_grid_width, 1), DS(ds_grid_height, 1), DS(ds_grid_clear, 2), DS(ds_grid_set, 4), DS(ds_grid_get, 3),
        DS(ds_grid_set_pre, 4), DS(ds_grid_set_post, 4), DS(ds_grid_add, 4), DS(ds_grid_multiply, 4),
        DS(ds_grid_set_region, 6), DS(ds_grid_add_region, 6), DS(ds_grid_multiply_region, 6),
        DS(ds_grid_set_disk, 5), DS(ds_grid_add_disk, 5), DS(ds_grid_multiply_disk, 5),
        DS(ds_grid_set_grid_region, 8), DS(ds_grid_add_grid_region, 8), DS(ds_grid_multiply_grid_region, 8),
        DS(ds_grid_get_sum, 5), DS(ds_grid_get_max, 5), DS(ds_grid_get_min, 5), DS(ds_grid_get_mean, 5),
        DS(ds_grid_get_disk_sum, 4), DS(ds_grid_get_disk_max, 4), DS(ds_grid_get_disk_min, 4),
        DS(ds_grid_get_disk_mean, 4), DS(ds_grid_value_exists, 6), DS(ds_grid_value_x, 6), DS(ds_grid_value_y, 6),
        DS(ds_grid_value_disk_exists, 5), DS(ds_grid_value_disk_x, 5), DS(ds_grid_value_disk_y, 5),
        DS(ds_grid_shuffle, 1), DS(ds_grid_sort, 3), DS(ds_grid_write, 1), DS(ds_grid_read, 2),
    };
#undef DS
    // Registers every entry in table order.
    for (const SEntry& e : kEntries) Code_RegisterBuiltin(e.name, e.routine, e.argumentCount);
}
