#pragma once

#include "ui/ui_context.h"

#include <QDialog>

namespace dk {

class Tf_referral : public QDialog {
    Q_OBJECT
public:
    explicit Tf_referral(UiContext &ctx, QWidget *parent = nullptr);

private:
    UiContext &ctx_;
};

} // namespace dk
