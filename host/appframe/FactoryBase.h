// FactoryBase: the factory of a product's designs. A product library
// registers one with the desktop (IDesktop::AddFactory); projects find it by
// its product name when they read a design of that product, and the design
// keeps it for its module state (dialogs and message boxes of the product run
// under it, so that they find the product's resources).
//
//   class CMyFactory : public FactoryBase {
//   public:
//     CMyFactory() : FactoryBase(L"MyProduct") {}
//     std::unique_ptr<DesignBase> CreateDesign(IProject* p, const AString& name) override {
//       return std::make_unique<CMyDesign>(this, p, name);
//     }
//   };
#pragma once

#include <memory>

#include "host/mfc/ResourceModule.h"
#include "host/viewkit/Factory.h"

class DesignBase;
class IProject;

class FactoryBase : public IModuleFactory {
public:
  // `resources` (may be null) are the product's own resources; the factory's
  // module state searches them first.
  explicit FactoryBase(const AString& productName, HINSTANCE resources = nullptr)
      : m_ProductName(productName), m_ModuleState(resources) {}
  FactoryBase(const FactoryBase&) = delete;
  FactoryBase& operator=(const FactoryBase&) = delete;

  AString GetFactoryName() const override { return m_ProductName; }
  const AString& GetProductName() const { return m_ProductName; }
  AFX_MODULE_STATE* GetModuleState() { return &m_ModuleState; }

  // A new, empty design of the product (owned by the caller); null when the
  // product makes none.
  virtual std::unique_ptr<DesignBase> CreateDesign(IProject* project, const AString& name) = 0;
  // The product name a partner text names; the factory's own by default.
  virtual AString GetProductNameForPartner(const AString& partner) const { return m_ProductName; }

private:
  AString m_ProductName;
  AFX_MODULE_STATE m_ModuleState;
};

// Switches to the factory's module state for the lifetime of the object
// (nothing changes for a null factory).
class CFactoryModuleStateScope {
public:
  explicit CFactoryModuleStateScope(FactoryBase* factory)
      : m_Switched(factory != nullptr), m_Previous(factory ? AfxSetModuleState(factory->GetModuleState()) : nullptr) {}
  ~CFactoryModuleStateScope() {
    if (m_Switched) AfxSetModuleState(m_Previous);
  }
  CFactoryModuleStateScope(const CFactoryModuleStateScope&) = delete;
  CFactoryModuleStateScope& operator=(const CFactoryModuleStateScope&) = delete;

private:
  bool m_Switched;
  AFX_MODULE_STATE* m_Previous;
};
