// What the login thread runs: the login window, modally.
#pragma once

class CDlgLogin;

// Runs `dialog` modally; it sets the login thread's ready event once it is up.
void RunLoginDialog(CDlgLogin& dialog);
// The login thread's runner of the program.
void RunLoginWindow();
