// How large an instance's variable map starts. Instances of one object end up
// with about the same variables, so a new instance's map is made at once at
// the size its object's instances have needed, instead of being grown through
// every doubling from 8 buckets (each growth re-places every entry and trades
// its bucket array for one twice the size).
#pragma once
#include <cstdint>

class CScriptObject;

// Bucket count for the first variable map of a script object: 8, or for an
// instance the largest map its object's instances have needed so far.
int32_t Instance_FirstSlotMapCapacity(const CScriptObject* object);
