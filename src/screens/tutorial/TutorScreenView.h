#pragma once
// The tutorial overlay's views, built under the main scene's tutorial layer (hidden):
//   TutorScreen        the overlay (TutorScreenController), drawn above every screen
//     TutorOverlay     the dimmer
//     TutorHighlightRing a gold ring around the first highlighted control
//     TutorHighlights  draws the highlighted controls again, above the dimmer
//     TutorBlockers    invisible blockers of every tap outside the highlighted controls
//     TutorArrowObject the arrow ("Arrow") and its label ("TutorText")
//     TutorSafeArea > TutorHelper  the hint bubble ("TutorHintText"), at the bottom of the safe
//                      area, with the terms line ("TermsText") under the first hint

namespace idlerig {

class TutorScreenController;
class View;

namespace TutorScreenView {
TutorScreenController& Build(View& layer);
} // namespace TutorScreenView

} // namespace idlerig
