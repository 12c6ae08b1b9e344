// ScopedModalDriver: a CModalDriver for GoogleTest tests. Every failure (an
// unscripted modal, a click on a disabled control, an answer for the wrong
// dialog) fails the running test at once, and answers left unused when the
// driver goes fail it too.
//
//   ScopedModalDriver driver;
//   driver.AnswerDialog(18011, IDCANCEL);
//   RunTheCommandThatShowsTheDialog();
#pragma once

#include <gtest/gtest.h>

#include "host/mfc/ModalDriver.h"

class ScopedModalDriver : public CModalDriver {
public:
  ScopedModalDriver() {
    SetFailureHandler([](const AString& what) { ADD_FAILURE() << "ui: " << what.ToUtf8(); });
  }
  ~ScopedModalDriver() {
    for (const AString& unused : GetUnusedAnswers()) ADD_FAILURE() << "modal answer never used: " << unused.ToUtf8();
  }
};
