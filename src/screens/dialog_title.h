#pragma once

class QMessageBox;

// Where a Wayland compositor leaves the title bar to the program (mutter), Qt 6.4's Wayland
// plugin draws it itself: the title placed as if centred over the whole bar and cut where the
// minimise button begins, and a message box as narrow as its text cuts "Application Kestal
// Orvane". There the box is widened until the title fits; elsewhere it keeps its size. Called
// once its texts and buttons are set, before it is shown.
void keepTitleWhole(QMessageBox& box);
