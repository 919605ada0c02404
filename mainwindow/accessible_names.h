#pragma once
// What a screen reader finds in the main window. Left to itself Qt names a control by its
// caption, or a control inside a group box by the box's title: the dial, mail and web buttons
// beside the fields would all carry their field's name, and the hints would reach the status
// bar only. This names every control by what it does, describes it by its hint, lets the tree's
// items tell their level and whether they are open, and makes every command reachable from the
// keyboard (keyboard_reach.h).

namespace kalepo {

class TForm1;

// Once, while the window is built, after its controls and commands are in place. The hints set
// later, before the window is first shown (the memos' "255 caractères maxi"), are taken up when
// it is shown.
void MakeWindowReadable(TForm1& window);

} // namespace kalepo
