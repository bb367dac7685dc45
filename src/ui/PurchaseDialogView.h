#pragma once
// The visible side of the simulated store's purchase dialog: the product's title (the store's
// name of it, e.g. "120 Gems"), its description, its price, a confirm and a cancel button, over a
// dimmed screen. It shows itself for each dialog the store opens.

#include "reactive/EventStream.h"
#include "ui/Component.h"

#include <memory>

namespace idlerig {

class SimulatedPurchaseDialog;
class Text;
class Button;

class PurchaseDialogView : public Component {
public:
    static PurchaseDialogView& Build(View& parent);
    void Bind(const EventStream<std::shared_ptr<SimulatedPurchaseDialog>>& dialogShown);
    void Show(std::shared_ptr<SimulatedPurchaseDialog> dialog);
    bool IsShowing() const { return _dialog != nullptr; }
    void Confirm();
    void Cancel();

    Text* product = nullptr;
    Text* description = nullptr;
    Text* price = nullptr;

protected:
    void Update(double) override;

private:
    void Hide();
    std::shared_ptr<SimulatedPurchaseDialog> _dialog;
    Subscription _shown, _confirm, _cancel;
};

} // namespace idlerig
