// The start of a remembered customer: once the window has faded in, the update check and
// then the eligibility request, exactly as a successful login goes on.
#include "window/form1.h"

void TForm1::StartDelayedTimerTimer() {
    StartDelayedTimer->stop();
    UpdateCheck([this] { CallEligibilite(); });
}
