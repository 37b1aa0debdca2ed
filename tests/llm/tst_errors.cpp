/*
 * Checks the text that LLM and keychain errors turn into: the full sentence from description(),
 * the brief one from userMessageForLLMError(), and the detail() form that reads like a constructor
 * call. Wording is driven by a table, where sentences_data() fills rows and Qt Test then runs
 * sentences() once for each. The remaining slots build their own errors, covering length limits,
 * equality and quoting. No state is shared between tests, so any slot can be run alone. Expected
 * strings are exact, so rewording a message means changing its row as well.
 */
#include "core/Text.h"
#include "llm/KeychainError.h"
#include "llm/LLMError.h"

#include <QTest>

using namespace scrivet;

class TestLLMErrors : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with sentences() through the _data suffix, so renaming one means renaming
    // the other. Values in a row must be streamed in the order the columns are added.
    void sentences_data()
    {
        QTest::addColumn<LLMError>("error");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("brief");

        QTest::newRow("unauthorized") << LLMError::unauthorized("invalid x-api-key")
                                      << "Anthropic rejected the API key. Check it in Settings."
                                      << "Anthropic rejected the API key.";
        // The payload "slow down" appears in neither sentence, so this row also pins that the
        // server's own wording is dropped here. The bad request row is the opposite: its payload
        // is shown in both.
        QTest::newRow("rate limited") << LLMError::rateLimited("slow down")
                                      << "Anthropic is limiting requests right now. Try again in a moment."
                                      << "Rate limited. Try again in a moment.";
        QTest::newRow("overloaded") << LLMError::overloaded("busy")
                                    << "Anthropic is overloaded right now. Try again in a moment."
                                    << "Anthropic is overloaded. Try again.";
        QTest::newRow("bad request") << LLMError::badRequest("max_tokens: too large")
                                     << "The request was rejected: max_tokens: too large"
                                     << "Bad request: max_tokens: too large";
        QTest::newRow("server") << LLMError::server(500, "boom") << "Anthropic returned an error (500)."
                                << "Server error 500.";
        // A server error whose message starts with "Claude CLI" shows that message whole, in place
        // of the numbered sentence. The brief form ignores the message and still reports only the
        // code, 1.
        QTest::newRow("command-line tool message")
            << LLMError::server(1, "Claude CLI: exited with status 1") << "Claude CLI: exited with status 1"
            << "Server error 1.";
        // Lowercase "claude cli" misses the prefix, so the full sentence falls back to the generic
        // one with code 2.
        QTest::newRow("prefix test is case-sensitive")
            << LLMError::server(2, "claude cli: failed") << "Anthropic returned an error (2)."
            << "Server error 2.";
        QTest::newRow("decoding failed") << LLMError::decodingFailed("Expected a string.")
                                         << "Couldn't read the model's response."
                                         << "Could not decode the response.";
        QTest::newRow("stream protocol") << LLMError::streamProtocol("weird_error: odd")
                                         << "The response broke off partway. Try again."
                                         << "Streaming protocol error.";
        QTest::newRow("network") << LLMError::network("Connection refused") << "Connection refused"
                                 << "Network error: Connection refused";
        QTest::newRow("missing key") << LLMError::missingAPIKey()
                                     << "No Anthropic API key. Add one in Settings → Anthropic API Key."
                                     << "Add your API key in Settings (Ctrl+,).";
        QTest::newRow("tool missing")
            << LLMError::toolMissing()
            << "Claude CLI not found. Install Claude Code, or switch Settings → Model calls to the Anthropic API."
            << "Claude CLI not found. Install Claude Code, or switch Settings → Model calls to the Anthropic API.";
        QTest::newRow("cancelled") << LLMError::cancelled() << "Cancelled."
                                   << "Cancelled.";
        // The seconds passed in reach the full sentence only; the brief one has no number.
        QTest::newRow("stalled") << LLMError::stalled(120)
                                 << "Nothing arrived from the model for 120 seconds, so the reply was ended. Try again."
                                 << "Scrivet stopped answering, so the reply was ended. Try again.";
    }

    void sentences()
    {
        // QFETCH looks columns up by name and type, so these must match the addColumn calls.
        QFETCH(LLMError, error);
        QFETCH(QString, full);
        QFETCH(QString, brief);
        QCOMPARE(error.description(), full);
        QCOMPARE(userMessageForLLMError(error), brief);
    }

    void longMessagesAreCutByCharacters()
    {
        // 1,000 characters, each a letter with a combining accent (two code units).
        QString message;
        // Each pass adds two UTF-16 code units but one visible character, giving 1,000 characters
        // in 2,000 units. A cut that counted units would keep half as many characters as expected.
        for (int i = 0; i < 1000; ++i)
            message += QStringLiteral("e\u0301");
        const LLMError badRequest = LLMError::badRequest(message);
        const QString full = badRequest.description();
        QVERIFY(full.startsWith(QStringLiteral("The request was rejected: ")));
        // The lead-in is 26 units long, so mid(26) leaves just the payload. Its 300 characters are
        // 600 units, hence left(600) below.
        QCOMPARE(text::graphemeCount(full.mid(26)), 300);
        QCOMPARE(full.mid(26), message.left(600));
        // The brief form isn't shortened: all 1,000 characters come through.
        QCOMPARE(userMessageForLLMError(badRequest), QStringLiteral("Bad request: ") + message);

        const LLMError tool = LLMError::server(1, QStringLiteral("Claude CLI ") + message);
        // Tool messages have a larger limit, 400, and the 11 characters of "Claude CLI " count
        // towards it.
        QCOMPARE(text::graphemeCount(tool.description()), 400);
    }

    void equality()
    {
        // Equality covers the kind of error and its payload: the message alone, or the status code
        // alone, is enough to make two errors differ.
        QVERIFY(!(LLMError::cancelled() == LLMError::missingAPIKey()));
        QCOMPARE(LLMError::rateLimited("a"), LLMError::rateLimited("a"));
        QVERIFY(!(LLMError::rateLimited("a") == LLMError::rateLimited("b")));
        QVERIFY(!(LLMError::server(500, "a") == LLMError::server(502, "a")));
    }

    void logDetails()
    {
        QCOMPARE(LLMError::missingAPIKey().detail(), "missingAPIKey");
        QCOMPARE(LLMError::toolMissing().detail(), "toolMissing");
        QCOMPARE(LLMError::server(500, "boom").detail(), "server(500, \"boom\")");
        // Quotes inside a payload come out backslash-escaped, so the closing quote stays
        // unambiguous.
        QCOMPARE(LLMError::streamProtocol("say \"hi\"").detail(), "streamProtocol(\"say \\\"hi\\\"\")");
        QCOMPARE(LLMError::stalled(120).detail(), "stalled(120)");
    }

    void keychainErrorDescriptions()
    {
        // With no message given, the description uses a generic text; otherwise the message
        // replaces it. The status follows in both cases.
        QCOMPARE(KeychainError::unhandled(-25299).description(), "Unhandled keychain error (status -25299)");
        QCOMPARE(KeychainError::unhandled(5, "No keyring service").description(), "No keyring service (status 5)");
        QCOMPARE(KeychainError::decodeFailed().description(), "Failed to decode keychain data.");
        // Unlike LLMError, the message is left out of the comparison: status 5 equals status 5
        // whatever the text.
        QCOMPARE(KeychainError::unhandled(5, "a"), KeychainError::unhandled(5, "b"));
        QVERIFY(!(KeychainError::unhandled(5) == KeychainError::unhandled(6)));
        QCOMPARE(KeychainError::unhandled(5, "No keyring service").detail(), "unhandled(5, \"No keyring service\")");
        QCOMPARE(KeychainError::decodeFailed().detail(), "decodeFailed");
    }
};

// Runs without a GUI application, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLLMErrors)
#include "tst_errors.moc"
