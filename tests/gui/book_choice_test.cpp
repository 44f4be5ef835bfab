// The home page's "Patient book" choice: a refused address keeps the dialog open; a good one
// is remembered, used at once and shown; this computer's book can be chosen back.
#include "gui/main/book_choice.h"
#include "gui_fixture.h"
#include "support/env.h"

using namespace meridane;

class BookChoiceTest : public QObject {
  Q_OBJECT
 private slots:
  void chooseServerAndBack() {
    test::TempFolder config("gui");
    test::EnvOverride xdg("XDG_CONFIG_HOME", config.root());
    test::EnvOverride book("MERIDANE_BOOK", std::nullopt);
    test::PageKit kit;
    const std::string server = "postgresql://127.0.0.1:1/meridane?connect_timeout=1";
    bool stayed = false;
    kit.script.Then([&](QDialog& d) {
      auto& c = static_cast<CBookChoice&>(d);
      c.server()->click();
      c.address()->setText(QStringLiteral("postgresql://ann:secret@127.0.0.1:1/meridane"));
      c.accept();
      stayed = c.result() != QDialog::Accepted;
      c.address()->setText(QString::fromStdString(server));
      c.accept();
      return c.result();
    });
    kit.script.Then([](QDialog& d) {
      static_cast<CBookChoice&>(d).thisComputer()->click();
      static_cast<CBookChoice&>(d).accept();
      return d.result();
    });
    CWelcome home(kit.state, kit.prompter, kit.script.Runner(), {1280, 1024, 96});
    const std::unique_ptr<void, void (*)(void*)> reset(
        &kit, [](void*) { SetBookLocationOverride(std::nullopt); });

    home.bookButton()->click();
    QVERIFY(stayed);
    QVERIFY(kit.prompter.texts().at(0).find("may not hold a password") != std::string::npos);
    const BookLocation chosen{BookLocation::Kind::Server, server};
    QVERIFY(RememberedBookLocation() == chosen && CurrentBookLocation() == chosen);
    QCOMPARE(home.canvas()->bookLabel()->text(),
             QStringLiteral("Patient book: Clinic server 127.0.0.1:1/meridane"));

    home.bookButton()->click();
    const BookLocation here{BookLocation::Kind::File, PatientDatabasePath()};
    QVERIFY(RememberedBookLocation() == here && CurrentBookLocation() == here);
    QVERIFY(home.canvas()->bookLabel()->text().startsWith(
        QStringLiteral("Patient book: This computer (")));
  }
};

MERIDANE_GUI_TEST(BookChoiceTest)
#include "book_choice_test.moc"
