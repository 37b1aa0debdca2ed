#include "brief/engine/XMLishScanner.h"

#include <QTest>

using namespace scrivet;

using Elements = QList<XMLishScanner::Element>;
using Attributes = QHash<QString, QString>;

class TestXMLishScanner : public QObject {
    Q_OBJECT

private slots:
    void elements_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Elements>("expected");

        QTest::newRow("prose around and between elements is ignored")
            << "term"
            << "Sure! <term name=\"a\">A.</term> and then <term name=\"b\">B.</term> done."
            << Elements{{{{"name", "a"}}, "A."}, {{{"name", "b"}}, "B."}};
        QTest::newRow("self-closing without a blank") << "budget"
                                                      << "<budget key=\"1\"/>" << Elements{{{{"key", "1"}}, ""}};
        QTest::newRow("self-closing with a blank") << "budget"
                                                   << "<budget key=\"1\" />" << Elements{{{{"key", "1"}}, ""}};
        QTest::newRow("a blank between / and > is not self-closing and the scan stops")
            << "budget"
            << "<budget key=\"1\"/><budget key=\"2\" / ><budget key=\"3\"/>" << Elements{{{{"key", "1"}}, ""}};
        QTest::newRow("a longer tag name is passed over")
            << "level"
            << "<levels><level>Above</level><level>Meets</level><level>Below</level></levels>"
            << Elements{{{}, "Above"}, {{}, "Meets"}, {{}, "Below"}};
        QTest::newRow("names are lowercased, values keep their case")
            << "term"
            << "<term NAME=\"Assumption\">x</term>" << Elements{{{{"name", "Assumption"}}, "x"}};
        QTest::newRow("an unquoted value is skipped, the others are read")
            << "budget"
            << "<budget key=1 title='Opening' max=\"150\"/>" << Elements{{{{"title", "Opening"}, {"max", "150"}}, ""}};
        QTest::newRow("a > inside a quoted value does not end the tag")
            << "requirement"
            << "<requirement group=\"a > b\">Text</requirement>" << Elements{{{{"group", "a > b"}}, "Text"}};
        QTest::newRow("a last opening tag without > ends the scan")
            << "term"
            << "<term name=\"a\">A</term><term name=\"b" << Elements{{{{"name", "a"}}, "A"}};
        QTest::newRow("a missing closing tag drops that element")
            << "term"
            << "<term name=\"a\">A</term><term name=\"b\">B" << Elements{{{{"name", "a"}}, "A"}};
        QTest::newRow("opened twice before the first close")
            << "link"
            << "<link>one <link>two</link> three</link>" << Elements{{{}, "one <link>two"}};
        QTest::newRow("inner text keeps its white space")
            << "reader"
            << "<reader>\n  Two lines.\n</reader>" << Elements{{{}, "\n  Two lines.\n"}};
        QTest::newRow("the tag name's case matters") << "term"
                                                     << "<Term name=\"a\">A</Term>" << Elements{};
        QTest::newRow("a closing tag with a blank is not seen") << "term"
                                                                << "<term>A</term >" << Elements{};
        QTest::newRow("entities in inner text and values")
            << "term"
            << "<term name=\"R&amp;D\">&lt;b&gt; &quot;x&quot; &apos;y&#39; &AMP;</term>"
            << Elements{{{{"name", "R&D"}}, "<b> \"x\" 'y' &AMP;"}};
        QTest::newRow("letters and spaces beyond ASCII") << "term"
                                                         << "<term cl\u00E9=\"v\" name\u00A0=\u2009\"n\">T</term>"
                                                         << Elements{{{{"cl\u00E9", "v"}, {"name", "n"}}, "T"}};
        QTest::newRow("a repeated attribute keeps its last value")
            << "budget"
            << "<budget key=\"a\" KEY=\"b\"/>" << Elements{{{{"key", "b"}}, ""}};
        QTest::newRow("empty text") << "term"
                                    << "" << Elements{};
        QTest::newRow("the tag name at the very end") << "term"
                                                      << "text <term" << Elements{};
    }

    void elements()
    {
        QFETCH(QString, tag);
        QFETCH(QString, text);
        QTEST(XMLishScanner::elements(tag, text), "expected");
    }

    // Requests send outside text escaped, and a model that echoes it may
    // escape it again: every level of escaping is undone, whether the text
    // is read directly or through a parent's already decoded inner text.
    void entitiesUndoneToTheEnd_data()
    {
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("escaped once") << "Q&amp;A &lt;draft&gt;"
                                      << "Q&A <draft>";
        QTest::newRow("echoed and escaped again") << "Q&amp;amp;A &amp;lt;draft&amp;gt;"
                                                  << "Q&A <draft>";
        QTest::newRow("three times") << "&amp;amp;amp;quot;"
                                     << "\"";
        QTest::newRow("not entities") << "&AMP; &amp &#38; & ;"
                                      << "&AMP; &amp &#38; & ;";
        QTest::newRow("an entity split by another") << "&l&amp;t;"
                                                    << "&l&t;";
    }

    void entitiesUndoneToTheEnd()
    {
        QFETCH(QString, escaped);
        QFETCH(QString, decoded);
        QCOMPARE(XMLishScanner::decodeEntities(escaped), decoded);
        QCOMPARE(XMLishScanner::decodeEntities(decoded), decoded);
        const QString reply = QStringLiteral("<criterion name=\"%1\"><top>%1</top></criterion>").arg(escaped);
        const Elements criteria = XMLishScanner::elements(u"criterion", reply);
        QCOMPARE(criteria.size(), 1);
        QCOMPARE(criteria.first().attributes.value(QStringLiteral("name")), decoded);
        QCOMPARE(XMLishScanner::elements(u"top", reply).first().inner, decoded);
        QCOMPARE(XMLishScanner::elements(u"top", criteria.first().inner).first().inner, decoded);
    }

    void tagEnd()
    {
        QCOMPARE(XMLishScanner::tagEnd(u" a='>' b=\">\">x", 0), 12);
        QCOMPARE(XMLishScanner::tagEnd(u" a=\"unclosed>", 0), std::nullopt);
        QCOMPARE(XMLishScanner::tagEnd(u"", 0), std::nullopt);
    }

    void escaping()
    {
        QCOMPARE(XMLishScanner::escapeText(u"a < b & c > d</document>"),
                 QStringLiteral("a &lt; b &amp; c &gt; d&lt;/document&gt;"));
        QCOMPARE(XMLishScanner::decodeEntities(XMLishScanner::escapeText(u"a < b & c > d")),
                 QStringLiteral("a < b & c > d"));
    }
};

QTEST_GUILESS_MAIN(TestXMLishScanner)
#include "tst_xmlish_scanner.moc"
