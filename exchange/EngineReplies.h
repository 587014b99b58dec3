#pragma once
// The engine's reply to an item record (mail, appointment, task, contact, note): whether the item is
// in the store, and whether whole. The settings record is answered with the login's result and every
// other record with 1; these values are the item records' alone.
//
// After a reply of 0 or 2 the engine has written what it has to say into its report
// (EngineReport.h): an `item` line with the reason it did not write the item, or one `part` line for
// each part of the item it could not carry. After a reply of 1 there is nothing to read.
#include <cstdint>

// For tests that must hold a run at a known point: set to n (a positive number) in the engine's
// environment, the engine stops itself (SIGSTOP) once it has handled its n-th item record, before it
// answers it, as a hung engine would stand: the item is in the store, its answer not sent. Unset, or
// anything but a positive number, it changes nothing.
inline constexpr char ENGINE_HOLD_AFTER_ITEM_ENV[] = "PAVREL_ENGINE_HOLD_AFTER_ITEM";

enum : int32_t {
    ENGINE_REPLY_NOT_WRITTEN = 0,          // the item is not in the store
    ENGINE_REPLY_WRITTEN = 1,              // the item is in the store, whole
    ENGINE_REPLY_WRITTEN_WITHOUT_PART = 2, // the item is in the store without the parts it reports
};
