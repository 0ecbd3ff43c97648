#pragma once
// The error boxes of the sound-card classes go through one replaceable
// function: a modal box never returns in a headless test, so tests install a
// handler that answers it.
using AudioErrorHandler = void (*)(const char* caption, const char* text);

// Installs a handler and returns the previous one; null restores the default,
// a box with one OK button that waits until it is closed.
AudioErrorHandler SetAudioErrorHandler(AudioErrorHandler handler);

// Shows the box on the calling thread and returns once it is closed.
void ShowAudioError(const char* caption, const char* text);
