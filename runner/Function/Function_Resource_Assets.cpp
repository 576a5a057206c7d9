// The sound, font, path, script and timeline built-ins: existence and name
// queries, properties, resources added and deleted while the game runs, path
// editing, running a script by index, and timeline editing.
#include <algorithm>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Object.h"
#include "Font/Font_Class.h"
#include "Object/Object_Instance.h"
#include "Font/Font_Main.h"
#include "Function/Function_Resource_Shared.h"
#include "Option/Option_Main.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Script/Script_Main.h"
#include "Sound/Audio_Main.h"
#include "Sound/Sound_Main.h"
#include "Sprite/Sprite_Main.h"
#include "TimeLine/TimeLine_Class.h"
#include "TimeLine/TimeLine_Main.h"

// ---- sounds: the audio system when the game options select it, else the legacy table ----

RES_BUILTIN(sound_exists) {
    // The game options decide which store answers: the audio system when newAudio is set, the
    // legacy sound table otherwise.
    const int index = KLGI32(args, 0);
    result.SetReal((g_Options.newAudio ? Audio_Exists(index) : Sound_Exists(index)) ? 1 : 0);
}

// A missing name becomes the empty string instead of a null string value.
RES_BUILTIN(sound_get_name) {
    const int index = KLGI32(args, 0);
    const char* name = g_Options.newAudio ? Audio_GetName(index) : Sound_GetName(index);
    result.SetString(name ? name : "");
}

// Reads the legacy sound table whatever the options select; -1 when that table has no such sound.
RES_BUILTIN(sound_get_kind) {
    const CSound* s = Sound_Get(KLGI32(args, 0));
    result.SetReal(s ? s->kind : -1);
}

// A missing sound answers 0, the same as one that does not preload.
RES_BUILTIN(sound_get_preload) {
    const CSound* s = Sound_Get(KLGI32(args, 0));
    result.SetReal(s && s->preload ? 1 : 0);
}

// With the audio system selected this returns at once and never sets the result; the same holds
// for sound_restore, sound_add, sound_replace and sound_delete below.
RES_BUILTIN(sound_discard) {
    if (g_Options.newAudio) return;
    if (CSound* s = Sound_Get(KLGI32(args, 0))) s->Discard();
}

RES_BUILTIN(sound_restore) {
    if (g_Options.newAudio) return;
    if (CSound* s = Sound_Get(KLGI32(args, 0))) s->Prepare();
}

// Passes the name, the integer and the flag in their argument order and answers with whatever
// Sound_Add returns.
RES_BUILTIN(sound_add) {
    if (g_Options.newAudio) return;
    result.SetReal(Sound_Add(KLGS(args, 0), KLGI32(args, 1), KLGB(args, 2)));
}

// Sound_Replace runs only for an existing index; any other index answers 0.
RES_BUILTIN(sound_replace) {
    if (g_Options.newAudio) return;
    const int index = KLGI32(args, 0);
    result.SetReal(Sound_Exists(index) ? Sound_Replace(index, KLGS(args, 1), KLGI32(args, 2), KLGB(args, 3)) : 0);
}

// audio_delete is registered to this routine as well, so it follows the same newAudio test and
// legacy-table lookup.
RES_BUILTIN(sound_delete) {
    if (g_Options.newAudio) return;
    const int index = KLGI32(args, 0);
    if (!Sound_Exists(index)) {
        Resource_Report("Trying to delete non-existing sound.");
        result.SetReal(0);
        return;
    }
    result.SetReal(Sound_Delete(index));
}

// ---- fonts ---------------------------------------------------------------------------------------

RES_BUILTIN(font_exists) { result.SetReal(Font_Exists(KLGI32(args, 0)) ? 1 : 0); }
RES_BUILTIN(font_get_name) { result.SetString(Font_GetName(KLGI32(args, 0))); }

// A missing font answers an empty name here, 0 for size, bold and italic, and -1 for the first and
// last characters.
RES_BUILTIN(font_get_fontname) {
    const CFont* f = Font_Get(KLGI32(args, 0));
    result.SetString(f ? f->GetName() : "");
}
RES_BUILTIN(font_get_size) {
    const CFont* f = Font_Get(KLGI32(args, 0));
    result.SetReal(f ? f->GetSize() : 0);
}
RES_BUILTIN(font_get_bold) {
    const CFont* f = Font_Get(KLGI32(args, 0));
    result.SetReal(f && f->GetBold() ? 1 : 0);
}
RES_BUILTIN(font_get_italic) {
    const CFont* f = Font_Get(KLGI32(args, 0));
    result.SetReal(f && f->GetItalic() ? 1 : 0);
}
RES_BUILTIN(font_get_first) {
    const CFont* f = Font_Get(KLGI32(args, 0));
    result.SetReal(f ? f->GetFirst() : -1);
}
RES_BUILTIN(font_get_last) {
    const CFont* f = Font_Get(KLGI32(args, 0));
    result.SetReal(f ? f->GetLast() : -1);
}

// Stores the flag that font_add_get_enable_aa answers with.
RES_BUILTIN(font_add_enable_aa) { g_FontAddAntialias = KLGB(args, 0); }
RES_BUILTIN(font_add_get_enable_aa) { result.SetReal(g_FontAddAntialias ? 1 : 0); }

// The second argument is passed last: Font_Add receives arguments 0, 2, 3, 4 and 5, then argument
// 1 read as a float.
RES_BUILTIN(font_add) {
    result.SetReal(Font_Add(KLGS(args, 0), KLGB(args, 2), KLGB(args, 3), KLGI32(args, 4), KLGI32(args, 5), KLGF(args, 1)));
}

// A missing sprite answers -1 before any font is made, whereas a failed delete or replace answers
// 0.
RES_BUILTIN(font_add_sprite) {
    const int sprite = KLGI32(args, 0);
    if (!Sprite_Exists(sprite)) {
        Resource_Report("Trying to create font from non-existing sprite.");
        result.SetReal(-1);
        return;
    }
    result.SetReal(Font_AddSprite(sprite, KLGI32(args, 1), KLGB(args, 2), KLGI32(args, 3)));
}

RES_BUILTIN(font_add_sprite_ext) {
    const int sprite = KLGI32(args, 0);
    if (!Sprite_Exists(sprite)) {
        Resource_Report("Trying to create font from non-existing sprite.");
        result.SetReal(-1);
        return;
    }
    result.SetReal(Font_AddSpriteExt(sprite, KLGS(args, 1), KLGB(args, 2), KLGI32(args, 3)));
}

namespace {

// A missing font is reported and the replacement still goes ahead: the store
// fills an empty slot inside its table and refuses one outside it.
bool CheckFontReplace(int font, int sprite, SValue& result) {
    if (!Font_Exists(font)) Resource_Report("Trying to replace non-existing font.");
    // The sprite check is the one that stops the replacement, writing 0 into the answer before
    // returning false.
    if (!Sprite_Exists(sprite)) {
        Resource_Report("Trying to replace font from non-existing sprite.");
        result.SetReal(0);
        return false;
    }
    return true;
}

}  // namespace

RES_BUILTIN(font_replace_sprite) {
    const int font = KLGI32(args, 0), sprite = KLGI32(args, 1);
    if (!CheckFontReplace(font, sprite, result)) return;
    result.SetReal(Font_ReplaceSprite(font, sprite, KLGI32(args, 2), KLGB(args, 3), KLGI32(args, 4)));
}

RES_BUILTIN(font_replace_sprite_ext) {
    const int font = KLGI32(args, 0), sprite = KLGI32(args, 1);
    if (!CheckFontReplace(font, sprite, result)) return;
    result.SetReal(Font_ReplaceSpriteExt(font, sprite, KLGS(args, 2), KLGB(args, 3), KLGI32(args, 4)));
}

// A missing font is reported and answers 0; otherwise the answer is Font_Delete's own.
RES_BUILTIN(font_delete) {
    const int font = KLGI32(args, 0);
    if (!Font_Exists(font)) {
        Resource_Report("Trying to delete non-existing font.");
        result.SetReal(0);
        return;
    }
    result.SetReal(Font_Delete(font));
}

// Stores the page size that font_get_dynamic_texture_size answers with.
RES_BUILTIN(font_set_dynamic_texture_size) { g_FontTexturePageSize = KLGI32(args, 0); }
RES_BUILTIN(font_get_dynamic_texture_size) { result.SetReal(g_FontTexturePageSize); }

// ---- scripts --------------------------------------------------------------------------------------

RES_BUILTIN(script_exists) { result.SetReal(Script_Exists(KLGI32(args, 0)) ? 1 : 0); }
RES_BUILTIN(script_get_name) { result.SetString(Script_GetName(KLGI32(args, 0))); }

// A compiled game carries no script source: every script's text is empty.
RES_BUILTIN(script_get_text) { result.SetString(""); }

// With no arguments at all the call is reported as a missing script and no result is set.
RES_BUILTIN(script_execute) {
    if (argc < 1) {
        Resource_Report("Trying to execute non-existing script.");
        return;
    }
    // When the object model is on and the first argument is a function object, that function is
    // called with every remaining argument, without the limit applied to scripts below.
    if (g_ObjectModel && args[0].Kind() == VALUE_OBJECT && args[0].pObj && JS_IsFunctionObject(args[0].pObj)) {
        JS_Call(self, &result, args[0], argc - 1, args + 1);
        return;
    }
    const int script = KLGI32(args, 0);
    if (!Script_Exists(script)) {
        Resource_Report("Trying to execute non-existing script.");
        return;
    }
    // At most 15 arguments follow the script index; later ones are ignored.
    SValue copies[16];
    // With only the script index given, argc is 1 and count is 0; with 20 arguments, count is 15
    // and the last four are dropped.
    const int count = std::min(argc - 1, 15);
    for (int i = 0; i < count; ++i) copies[i] = args[i + 1];
    // The caller's argument count is saved and put back, so code running after a nested
    // script_execute still sees its own count.
    const int savedCount = g_CurrentArgumentCount;
    g_CurrentArgumentCount = count;
    // The error flag is cleared first so that only an error raised by this script triggers the
    // report below.
    g_VMErrorRaised = false;
    SValue answer;
    Script_Perform(script, self, other, count, &answer, copies);
    g_CurrentArgumentCount = savedCount;
    if (g_VMErrorRaised) {
        const SRefString* last = Code_Error_LastError();
        // Falls back to a fixed message when no last error text is available.
        Code_Error_Report(last && last->text ? last->text : "script_execute: the script raised an error", false);
    }
    // The script's answer is handed back even after an error has been reported.
    result = answer;
}

// ---- paths ---------------------------------------------------------------------------------------

namespace {
// Looks up the path named by argument 0, applies the field function and converts its value to a
// real; a missing path answers the given default, which is -1 unless a caller passes another.
template <class Field>
void PathQuery(SValue& result, const SValue* args, Field field, double missing = -1) {
    const CPath* p = Path_Get(KLGI32(args, 0));
    result.SetReal(p ? double(field(*p)) : missing);
}
}  // namespace

RES_BUILTIN(path_exists) { result.SetReal(Path_Exists(KLGI32(args, 0)) ? 1 : 0); }
RES_BUILTIN(path_get_name) { result.SetString(Path_GetName(KLGI32(args, 0))); }
RES_BUILTIN(path_get_length) { PathQuery(result, args, [](const CPath& p) { return p.GetLength(); }); }
RES_BUILTIN(path_get_time) {
    // The position is scaled by the path's full time, so position 0.25 on a path whose GetTime is
    // 200 answers 50.
    const float position = KLGF(args, 1);
    PathQuery(result, args, [position](const CPath& p) { return position * p.GetTime(); });
}
RES_BUILTIN(path_get_kind) { PathQuery(result, args, [](const CPath& p) { return p.GetKind(); }); }
// A missing path reads as not closed, so this query passes 0 instead of -1.
RES_BUILTIN(path_get_closed) { PathQuery(result, args, [](const CPath& p) { return p.GetClosed(); }, 0); }
RES_BUILTIN(path_get_precision) { PathQuery(result, args, [](const CPath& p) { return p.GetPrecision(); }); }
RES_BUILTIN(path_get_number) { PathQuery(result, args, [](const CPath& p) { return p.GetNumber(); }); }
RES_BUILTIN(path_get_point_x) {
    // The point index goes to GetPoint unchanged; no range check is made here.
    const int i = KLGI32(args, 1);
    PathQuery(result, args, [i](const CPath& p) { return p.GetPoint(i).x; });
}
RES_BUILTIN(path_get_point_y) {
    const int i = KLGI32(args, 1);
    PathQuery(result, args, [i](const CPath& p) { return p.GetPoint(i).y; });
}
RES_BUILTIN(path_get_point_speed) {
    const int i = KLGI32(args, 1);
    PathQuery(result, args, [i](const CPath& p) { return p.GetPoint(i).speed; });
}
RES_BUILTIN(path_get_x) {
    // The position is passed straight to GetX; GetY and GetSpeed below take it the same way.
    const float t = KLGF(args, 1);
    PathQuery(result, args, [t](const CPath& p) { return p.GetX(t); });
}
RES_BUILTIN(path_get_y) {
    const float t = KLGF(args, 1);
    PathQuery(result, args, [t](const CPath& p) { return p.GetY(t); });
}
RES_BUILTIN(path_get_speed) {
    const float t = KLGF(args, 1);
    PathQuery(result, args, [t](const CPath& p) { return p.GetSpeed(t); });
}

// Each change runs only when argument 0 names a path, so the later arguments are read only then; a
// missing path is ignored and the result is never set.
#define PATH_CHANGE(name, body)                 \
    RES_BUILTIN(name) {                         \
        CPath* p = Path_Get(KLGI32(args, 0));   \
        if (p) body;                            \
    }

PATH_CHANGE(path_set_kind, p->SetKind(KLGI32(args, 1)))
PATH_CHANGE(path_set_closed, p->SetClosed(KLGB(args, 1)))
PATH_CHANGE(path_set_precision, p->SetPrecision(KLGI32(args, 1)))
PATH_CHANGE(path_add_point, p->AddPoint(KLGF(args, 1), KLGF(args, 2), KLGF(args, 3)))
PATH_CHANGE(path_insert_point, p->InsertPoint(KLGI32(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4)))
PATH_CHANGE(path_change_point, p->ChangePoint(KLGI32(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4)))
PATH_CHANGE(path_delete_point, p->DeletePoint(KLGI32(args, 1)))
PATH_CHANGE(path_clear_points, p->Clear())
PATH_CHANGE(path_reverse, p->Reverse())
PATH_CHANGE(path_mirror, p->Mirror())
PATH_CHANGE(path_flip, p->Flip())
PATH_CHANGE(path_rotate, p->Rotate(KLGF(args, 1)))
PATH_CHANGE(path_rescale, p->Rescale(KLGF(args, 1), KLGF(args, 2)))
PATH_CHANGE(path_shift, p->Shift(KLGF(args, 1), KLGF(args, 2)))
#undef PATH_CHANGE

RES_BUILTIN(path_add) { result.SetReal(Path_Add()); }

// A missing path is reported and answers 0; otherwise the answer is Path_Duplicate's own.
RES_BUILTIN(path_duplicate) {
    const int index = KLGI32(args, 0);
    if (!Path_Exists(index)) {
        Resource_Report("Trying to duplicate non-existing path.");
        result.SetReal(0);
        return;
    }
    result.SetReal(Path_Duplicate(index));
}

// Only a failed assignment is reported, and the result is not set either way.
RES_BUILTIN(path_assign) {
    if (!Path_Assign(KLGI32(args, 0), KLGI32(args, 1))) Resource_Report("Error assigning a path.");
}

// The target is checked first, so when both paths are missing only the target line is reported.
RES_BUILTIN(path_append) {
    CPath* target = Path_Get(KLGI32(args, 0));
    const CPath* source = Path_Get(KLGI32(args, 1));
    if (!target) {
        Resource_Report("Appending to non-existing path.");
        return;
    }
    if (!source) {
        Resource_Report("Appending a non-existing path.");
        return;
    }
    target->Append(source);
}

// A missing path is reported and answers 0; otherwise the answer is Path_Delete's own.
RES_BUILTIN(path_delete) {
    const int index = KLGI32(args, 0);
    if (!Path_Exists(index)) {
        Resource_Report("Trying to delete non-existing path.");
        result.SetReal(0);
        return;
    }
    result.SetReal(Path_Delete(index));
}

// ---- timelines -----------------------------------------------------------------------------------

RES_BUILTIN(timeline_exists) { result.SetReal(TimeLine_Exists(KLGI32(args, 0)) ? 1 : 0); }
RES_BUILTIN(timeline_get_name) { result.SetString(TimeLine_GetName(KLGI32(args, 0))); }
RES_BUILTIN(timeline_add) { result.SetReal(TimeLine_Add()); }

// Answers 1 or 0 from Path-style deletion of the timeline, or 0 after a report when it does not
// exist.
RES_BUILTIN(timeline_delete) {
    const int index = KLGI32(args, 0);
    if (!TimeLine_Exists(index)) {
        Resource_Report("Trying to delete non-existing timeline.");
        result.SetReal(0);
        return;
    }
    result.SetReal(TimeLine_Delete(index) ? 1 : 0);
}

// A missing timeline is ignored; the moment number goes to ClearMoment unchanged.
RES_BUILTIN(timeline_moment_clear) {
    if (CTimeLine* t = TimeLine_Get(KLGI32(args, 0))) t->ClearMoment(KLGI32(args, 1));
}

RES_BUILTIN(timeline_clear) {
    if (CTimeLine* t = TimeLine_Get(KLGI32(args, 0))) t->Clear();
}

// Only writes the deprecation line; the timeline is left unchanged and no result is set.
RES_BUILTIN(timeline_moment_add) { Resource_Log("timeline_moment_add :: deprecated function\n"); }

// A time that has no moment yet gets a new moment with the script; an existing moment at that time
// has its script replaced, so a time never holds two moments.
RES_BUILTIN(timeline_moment_add_script) {
    CTimeLine* t = TimeLine_Get(KLGI32(args, 0));
    if (!t) return;
    const int time = KLGI32(args, 1), script = KLGI32(args, 2);
    if (t->FindMoment(time) < 0) t->AddScriptMoment(time, script);
    else t->SetScriptMoment(time, script);
}

// Answers the number of moments, or -1 for a missing timeline.
RES_BUILTIN(timeline_size) {
    const CTimeLine* t = TimeLine_Get(KLGI32(args, 0));
    result.SetReal(t ? t->GetCount() : -1);
}

RES_BUILTIN(timeline_max_moment) {
    const CTimeLine* t = TimeLine_Get(KLGI32(args, 0));
    // The time of the moment at the last index, count - 1, is taken as the largest moment; a
    // missing timeline answers -1.
    result.SetReal(t ? t->GetTime(t->GetCount() - 1) : -1);
}
