#pragma once
// The window without a mouse. The Tab key walks through the controls in the order they are laid
// out, the buttons beside the fields included (nothing else dials, writes a mail or opens the web
// address), starting at the title field; the tree's pop-up menu, which holds Couper, Coller and
// "<-", opens from the keyboard on the node with the focus.

namespace kalepo {

class TForm1;

// Once, while the window is built.
void ReachEveryCommandFromTheKeyboard(TForm1& window);

} // namespace kalepo
