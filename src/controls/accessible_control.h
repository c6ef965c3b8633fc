#pragma once

// How screen readers see the window's graphic controls: an activatable picture or label is
// a button named by its accessible name, its tooltip or its text, in that order, and
// pressing it runs its click; other pictures are graphics. Installed once per program,
// before the first window is made.
void installAccessibleControls();
