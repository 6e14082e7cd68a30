// The application object: runs the main dialog modally once; the program ends with it.
#pragma once

class CKestrumApp {
 public:
  // Runs the main dialog until it closes; there is no message loop beyond the dialogs'.
  void InitInstance();
};
