#pragma once
// Message boxes: the script's button and icon sets, the result codes, and
// the alerts other engine parts show. Without a person at the keyboard (no
// display, or CORVEX_BATCH=1) the title and text go to the console and the
// default (first) button answers.
#include "platform/types.h"

enum MBButtons : S32 {
  MBOk = 0,
  MBOkCancel = 1,
  MBRetryCancel = 2,
  MBSaveDontSave = 3,
  MBSaveDontSaveCancel = 4,
};

enum MBIcons : S32 {
  MIWarning = 0,
  MIInformation = 1,
  MIQuestion = 2,
  MIStop = 3,
};

enum MBReturnVal : S32 {
  MRNone = 0,
  MROk = 1,
  MRCancel = 2,
  MRRetry = 3,
  MRDontSave = 4,
};

struct MessageBoxName {
  const char* name;
  S32 code;
};

namespace Platform {

// Script names to codes, matched without case; -1 when unknown.
S32 findMessageBoxButtons(const char* name);
S32 findMessageBoxIcons(const char* name);

// Shows the box; the result is an MBReturnVal. Codes outside the tables
// give no button or icon of their own (OK, no icon).
S32 messageBox(const char* title, const char* message, S32 buttons = MBOkCancel, S32 icon = MIInformation);

void AlertOK(const char* title, const char* message);
bool AlertOKCancel(const char* title, const char* message);
bool AlertRetry(const char* title, const char* message);
bool AlertYesNo(const char* title, const char* message);

// The buttons a set shows, left to right, with the result each gives; the
// first is the default. Returns how many (at most 3).
U32 getMessageBoxButtons(S32 buttons, const char* labels[3], S32 results[3]);

// Fatal assertions ask through these boxes (platform start-up).
void installAssertBoxes();

}  // namespace Platform
