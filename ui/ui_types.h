#pragma once
// Makes the user interface's components nameable by templates and scripts.

// Registers the UI tweens, the pointer listeners and buttons, the dialogs and their parts (message and
// menu boxes, the loading bar, toasts and bubbles, the name field and number picker, the demonstration
// panel), the small template components and the localization types; calling it again changes nothing. Boot
// calls it before the first scene; the script binding calls it too.
void RegisterUiComponentTypes();
