// Form2: the Setup dialog with the program's two options. It changes them on the window that
// holds them; the settings file takes them within a minute, as it takes the records.
#pragma once

#include "monitor/mb_value.h"
#include "runtime/form.h"

namespace tarnlow {

// The program's two options, held by the window they belong to and handed to the dialog. The
// ticker option is behind a setter, since its holder acts on a change.
class SetupOptions {
  public:
    MbValue IconMode;  // 1: minimize to the tray

    const MbValue& marqueeOn() const { return marqueeOn_; }
    virtual void set_marqueeOn(const MbValue& value) = 0;

  protected:
    ~SetupOptions() = default;

    MbValue marqueeOn_;
};

class Form2 final : public Form {
  public:
    Form2(FormRuntime& runtime, SetupOptions& options);

    // Back to front.
    Control Command2;
    Control Frame1;
    Control Check1;
    Control Check2;
    Control Command3;
    Control Command1;

    void on_click(Control& control) override;

  protected:
    platform::WindowDesc desc() const override;
    void Form_Load() override;

  private:
    SetupOptions& options_;
};

// What a check box shows for an option: the value rounded to a whole number, halves to even;
// anything but 0, 1 or 2 leaves the box unchecked.
int check_value_of(double option);

}  // namespace tarnlow
