#pragma once

#include <QString>

namespace dk {

// Where the two hardware identifiers come from; tests inject their own.
class MachineIdSource {
public:
    virtual ~MachineIdSource() = default;
    virtual QString bios_serial() const = 0;
    // The serial of the disk that holds the folder.
    virtual QString disk_serial(const QString &folder) const = 0;
};

class FixedMachineIds : public MachineIdSource {
public:
    FixedMachineIds(QString bios, QString disk) : bios_(std::move(bios)), disk_(std::move(disk)) {}
    QString bios_serial() const override { return bios_; }
    QString disk_serial(const QString &) const override { return disk_; }

private:
    QString bios_;
    QString disk_;
};

// The server accepts identifiers up to this length (after blanks are removed).
inline constexpr int kMachineIdLimit = 48;

// An identifier as it travels: every blank removed, the empty marker when
// nothing is left.
QString clean_machine_id(const QString &raw);

} // namespace dk
