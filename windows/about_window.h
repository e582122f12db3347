// Form3: the About window with the program's name, the maker's notice and a list of contact
// and donation text. Modal, closed by its one button.
#pragma once

#include "windows/form.h"

namespace tarnlow {

class Form3 final : public Form {
  public:
    explicit Form3(Application& app);

    // Back to front.
    Control Command2;
    Control Frame1;
    Control Image1;
    Control Label1;
    Control Label2;
    Control Label3;
    Control Label4;
    Control Frame2;
    Control List1;
    Control Command1;

    void on_click(Control& control) override;

  protected:
    platform::WindowDesc desc() const override;
    void Form_Load() override;
};

}  // namespace tarnlow
