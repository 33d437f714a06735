#pragma once
// The test forms of the demo scenes: six forms of the UI-forms package that open and close each other
// from their buttons. Nothing of the system refers to them and scripts cannot reach them; they act only
// where a form template carries them. Main thread only.

#include "ui/forms/base_ui_forms.h"

// Shows "UIPrefabs/SelectHeroPanel" from "LoginBtn".
class TestLoginPanel : public Pellum::BaseUIForms {
  ZR5_TYPE(TestLoginPanel, Pellum::BaseUIForms, "TestLoginPanel")

 public:
  void Awake() override;
};

// "BtnOK" shows "UIPrefabs/MainUIPanel" and then "UIPrefabs/HeroInfoPanel"; "ImgReturn" closes the form.
class TestSelectHeroPanel : public Pellum::BaseUIForms {
  ZR5_TYPE(TestSelectHeroPanel, Pellum::BaseUIForms, "TestSelectHeroPanel")

 public:
  void Awake() override;
};

// Shows "UIPrefabs/GongHuiPanel" from "GongHuiBtn".
class TestMainUIPanel : public Pellum::BaseUIForms {
  ZR5_TYPE(TestMainUIPanel, Pellum::BaseUIForms, "TestMainUIPanel")

 public:
  void Awake() override;
};

// No buttons of its own.
class TestHeroInfoPanel : public Pellum::BaseUIForms {
  ZR5_TYPE(TestHeroInfoPanel, Pellum::BaseUIForms, "TestHeroInfoPanel")

 public:
  void Awake() override;
};

// Without the base wake step: "EquitBtn" shows "UIPrefabs/GoodsInfoPanel", "CloseBtn" closes the form.
class TestGongHuiPanel : public Pellum::BaseUIForms {
  ZR5_TYPE(TestGongHuiPanel, Pellum::BaseUIForms, "TestGongHuiPanel")

 public:
  void Awake() override;
};

// Without the base wake step: "CancelBtn" closes the form.
class TestGoodsInfoPanel : public Pellum::BaseUIForms {
  ZR5_TYPE(TestGoodsInfoPanel, Pellum::BaseUIForms, "TestGoodsInfoPanel")

 public:
  void Awake() override;
};
