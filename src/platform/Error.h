#pragma once
#include <QString>

#include <exception>

// A run-time failure with the description shown to the operator.
class RuntimeError : public std::exception
{
public:
    explicit RuntimeError(QString description) : m_description(std::move(description)) {}
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return "RuntimeError"; }

private:
    QString m_description;
};
