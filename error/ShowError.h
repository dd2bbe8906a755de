// showError, the one way the system's errors reach the user, and the one place that decides where
// they go. A program installs the sink its messages go to: the framework the message box (no
// owner, caption "Error", the error icon), a tool one that prints, a test one that records. With
// no sink installed a message goes to standard error, so nothing is ever lost silently.
#pragma once

// Shows `text` to the user through the installed sink.
void showError(const char *text);

namespace zd {

// Receives each message of showError; never given null.
using ErrorSink = void (*)(const char *text);

// Makes `sink` receive every later message and returns the sink it replaces (null for none).
// Null takes the sink away again: messages go to standard error.
ErrorSink setErrorSink(ErrorSink sink);

// The sink installed now, or null.
ErrorSink errorSink();

}  // namespace zd
