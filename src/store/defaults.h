#pragma once

#include <QMap>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// The stored preferences: one table of keys and defaults, read strictly.
// INI loses types, so a value of the wrong kind reads as the key's default.
class Defaults final : public QObject {
    Q_OBJECT

public:
    enum class Type { boolean, integer, number, text, date, dictionary };

    struct Key {
        const char *name;
        Type type;
        QVariant fallback; // invalid: absent
    };

    // The preferences in an INI file at path.
    explicit Defaults(const QString &path, QObject *parent = nullptr);
    ~Defaults() override;

    // ~/.config/Kelvor/Vantlo.conf
    static Defaults &shared();

    // Every key with its type and default.
    static const QList<Key> &table();
    static const Key *find(const QString &key);

    bool boolean(const QString &key) const;
    qint64 integer(const QString &key) const;
    double number(const QString &key) const;
    QString text(const QString &key) const;
    // Keys whose default is absent.
    std::optional<QString> optionalText(const QString &key) const;
    std::optional<double> date(const QString &key) const;
    QMap<QString, QString> dictionary(const QString &key) const;

    // A whole number stored under key, without falling back.
    std::optional<qint64> storedInteger(const QString &key) const;
    bool contains(const QString &key) const;
    QVariant raw(const QString &key) const;

    void set(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Strict readers of one stored value.
    static std::optional<bool> asBoolean(const QVariant &value);
    static std::optional<qint64> asInteger(const QVariant &value);
    static std::optional<double> asNumber(const QVariant &value);

Q_SIGNALS:
    void changed(const QString &key);

private:
    std::unique_ptr<QSettings> m_settings;
};
