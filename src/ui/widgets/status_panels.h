#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

namespace dk {

// A status bar divided into fixed text panels, addressed by index. Each
// panel is a label named "<bar>_panel_<i>" so tests can read it.
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    StatusPanels(const QString &object_name, const QStringList &initial_texts, QWidget *parent = nullptr);

    void set_panel(int index, const QString &text);
    QString panel(int index) const;
    int count() const { return int(panels_.size()); }

private:
    QList<QLabel *> panels_;
};

} // namespace dk
