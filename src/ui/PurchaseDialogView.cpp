/*
 * Builds the dialog sheet and keeps it in step with one store dialog at a time. Bind leads each
 * dialog of the stream into Show, which fills the texts and makes the canvas group visible. The
 * buttons lead to Confirm and Cancel, which pass the choice on and hide the view. The held dialog
 * pointer is the state: while it is set, the view counts as showing.
 */
#include "ui/PurchaseDialogView.h"

#include "services/SimulatedStore.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/ColorManager.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/View.h"
#include "ui/ViewBuilder.h"

namespace idlerig {

using namespace ViewBuilder;

PurchaseDialogView& PurchaseDialogView::Build(View& parent) {
    View& root = Screen(parent, "PurchaseDialog");
    auto& view = root.AddComponent<PurchaseDialogView>();
    View& sheet =
        Panel(root, "Content", {{0.5f, 0}, {0.5f, 0}, {0, 0}, {1125, 900}}, Color::Hex(0xf4f6f8), 56);
    sheet.SetAnchors({0, 0}, {1, 0}); // as wide as the screen
    // With x anchors stretched from 0 to 1, the 0 adds nothing to the parent's width, while 900
    // stays the height. This replaces the 1125 given to Panel.
    sheet.SetSizeDelta({0, 900});
    Label(sheet, "StoreName", {{0, 1}, {0, 1}, {70, -50}, {700, 80}}, "Store", 46, Color::Hex(0x3c4043),
          FontFace::Bold, TextAlign::Left);
    Picture(sheet, "ProductIcon", {{0, 1}, {0, 1}, {70, -160}, {210, 210}}, Sprites::Art("gem_pack"));
    // The three texts are created empty and remembered for Show, which uses the pointers without a
    // check, so a dialog must not be shown before they are set.
    view.product = Label(sheet, "ProductTitle", {{0, 1}, {0, 1}, {310, -180}, {760, 90}}, "", 56,
                         Color::Hex(0x202124), FontFace::Bold, TextAlign::Left)
                       .GetComponent<Text>();
    view.description = Label(sheet, "ProductDescription", {{0, 1}, {0, 1}, {310, -262}, {760, 64}}, "", 40,
                             Color::Hex(0x3c4043), FontFace::Regular, TextAlign::Left)
                           .GetComponent<Text>();
    view.price = Label(sheet, "ProductPrice", {{0, 1}, {0, 1}, {310, -336}, {760, 80}}, "", 50,
                       Color::Hex(0x137333), FontFace::Bold, TextAlign::Left)
                     .GetComponent<Text>();
    Label(sheet, "Note", {{0, 1}, {0, 1}, {70, -430}, {985, 90}}, "Simulated purchase: no money is charged.",
          40, Color::Hex(0x5f6368), FontFace::Regular, TextAlign::Left);
    View& confirm = TextButton(sheet, "ConfirmButton", {{0.5f, 0}, {0.5f, 0}, {0, 230}, {985, 150}}, "Buy",
                               Color::Hex(0x01875f), Color::White(), 56);
    View& cancel = TextButton(sheet, "CancelButton", {{0.5f, 0}, {0.5f, 0}, {0, 60}, {985, 150}}, "Cancel",
                              Color::Hex(0xe3e6ea), Color::Hex(0x3c4043), 56);
    // Both handlers refer to the component created above, so it must stay in place for as long as
    // the buttons can call them.
    view._confirm = confirm.GetComponent<Button>()->OnClick([&view] { view.Confirm(); });
    view._cancel = cancel.GetComponent<Button>()->OnClick([&view] { view.Cancel(); });
    return view;
}

void PurchaseDialogView::Bind(const EventStream<std::shared_ptr<SimulatedPurchaseDialog>>& dialogShown) {
    _shown = dialogShown.Subscribe([this](const std::shared_ptr<SimulatedPurchaseDialog>& d) { Show(d); });
}

void PurchaseDialogView::Show(std::shared_ptr<SimulatedPurchaseDialog> dialog) {
    _dialog = std::move(dialog);
    if (!_dialog)
        return;
    const StoreProduct& p = _dialog->Product();
    // The product id stands in for an empty title; an empty description is shown as it is.
    product->SetText(p.localizedTitle.empty() ? p.id : p.localizedTitle);
    description->SetText(p.localizedDescription);
    price->SetText(_dialog->Product().localizedPriceString);
    // Opacity and input blocking go together here and in Hide, so the hidden dialog does not keep
    // taking the input meant for what lies under it.
    if (auto* g = GetView().GetComponent<CanvasGroup>()) {
        g->alpha = 1;
        g->blocksRaycasts = true;
    }
    GetView().SetAsLastSibling();
}

void PurchaseDialogView::Confirm() {
    // The dialog may already have been closed elsewhere, and then the choice is not passed on. The
    // view hides in either case.
    if (_dialog && _dialog->IsOpen())
        _dialog->Confirm();
    Hide();
}

void PurchaseDialogView::Cancel() {
    if (_dialog && _dialog->IsOpen())
        _dialog->Cancel();
    Hide();
}

void PurchaseDialogView::Hide() {
    // Gives up this view's share of the dialog, so later clicks and updates find nothing to act
    // on.
    _dialog.reset();
    if (auto* g = GetView().GetComponent<CanvasGroup>()) {
        g->alpha = 0;
        g->blocksRaycasts = false;
    }
}

void PurchaseDialogView::Update(double) {
    // Catches a dialog that was closed without these buttons and hides the view in the next
    // update.
    if (_dialog && !_dialog->IsOpen())
        Hide();
}

} // namespace idlerig
