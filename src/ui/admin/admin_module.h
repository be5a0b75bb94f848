#pragma once

#include "ui/ui_context.h"

#include <QWidget>

class QAbstractItemModel;
class QCheckBox;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTimer;

namespace dk {

class SrsLoadChart;
class StatusPanels;

// The administrator's window: the game server's request statistics (SRS),
// refreshed while their tab is shown, and the switch and log of the fifty
// virtual players.
class Tf_admin_module : public QWidget {
    Q_OBJECT
public:
    explicit Tf_admin_module(UiContext &ctx, QWidget *parent = nullptr);

    static constexpr int kLogLines = 1000;

    QTabWidget *pgc_admin = nullptr;
    QWidget *ts_srs = nullptr;
    QTableView *dbg_srs1 = nullptr;
    QTableView *dbg_srs2 = nullptr;
    SrsLoadChart *srs_chart = nullptr;
    StatusPanels *sb_srs = nullptr;
    QWidget *ts_virtual_players = nullptr;
    QCheckBox *ckb_virtual_players = nullptr;
    QPlainTextEdit *log_virtual_players = nullptr;
    QTimer *srs_timer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTableView *make_grid(const QString &name, QAbstractItemModel *model);
    void show_srs();
    void set_srs_period();
    void show_statistics();

    UiContext &ctx_;
};

} // namespace dk
