// Form2: the Setup dialog with the program's two options. It changes them in memory only;
// they reach the settings file when the program ends.
#pragma once

#include "windows/form.h"

namespace tarnlow {

class Form2 final : public Form {
  public:
    explicit Form2(Application& app);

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
};

// What a check box shows for an option: the value rounded to a whole number, halves to even;
// anything but 0, 1 or 2 leaves the box unchecked.
int check_value_of(double option);

}  // namespace tarnlow
