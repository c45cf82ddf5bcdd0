// The framework's aspect classes. Observers subscribe per aspect class and
// receive the descendants too, so the hierarchy decides who hears what: a
// subscription to TXChangedAspect sees size, move, show, hide and focus
// changes alike; one to TXOperationAspect sees terminations and progress.
// Aspects are made by the sender, owned by their notification from then on,
// and freed with it; an observer that needs the payload later copies it
// (AssignFrom into an aspect of its own).
#pragma once

#include <cstdint>
#include <string>

#include "core/error_registry.h"
#include "core/notifications.h"

// Action codes of TXActionAspect and TXRequestActionAspect.
enum : int32_t {
  // The values are written out, so adding a code shifts none of the others. A request and the
  // action itself use the same code; the aspect's class tells them apart.
  acCancel = -30,
  acPrevious = -31,
  acNext = -32,
  acHelp = -100,
  acAbout = -200,
  acCatalogue = -210,
  acSupport = -220,
  acLicence = -230,
};

// Copies the payload of an aspect of the same class; answers whether it did.
#define XCORE_ASPECT_ASSIGN(Name, ...)                                             \
  bool AssignFrom(TXObject* source) override {                                     \
    auto* s = source && source->Is<Name>() ? static_cast<Name*>(source) : nullptr; \
    if (!s) return false;                                                          \
    __VA_ARGS__;                                                                   \
    return true;                                                                   \
  }

// Carries no data of its own; the class alone is the message.
class TXAppTerminateAspect : public TXCustomAspect {
  PLAT_CLASS(TXAppTerminateAspect, TXCustomAspect)
};

// A sibling of TXAppTerminateAspect, not a descendant: a subscription to one does not receive the
// other.
class TXAppTerminatedAspect : public TXCustomAspect {
  PLAT_CLASS(TXAppTerminatedAspect, TXCustomAspect)
};

class TXAppCustomActivateAspect : public TXCustomAspect {
  PLAT_CLASS(TXAppCustomActivateAspect, TXCustomAspect)

 public:
  TXAppCustomActivateAspect() = default;
  // Explicit, so a bare number is never turned into an aspect by accident.
  explicit TXAppCustomActivateAspect(int32_t value) : Value(value) {}
  // The last macro argument holds the copying statements, in which s is the source cast to this
  // class. A null source or one of another class changes nothing and answers false; a descendant
  // is accepted, but only the fields named here are copied.
  XCORE_ASPECT_ASSIGN(TXAppCustomActivateAspect, Value = s->Value)
  int32_t Value = 0;
};

// Has the same payload as TXAppCustomActivateAspect but no kinship with it, so neither can be
// assigned from the other.
class TXAppOpenAspect : public TXCustomAspect {
  PLAT_CLASS(TXAppOpenAspect, TXCustomAspect)

 public:
  TXAppOpenAspect() = default;
  explicit TXAppOpenAspect(int32_t value) : Value(value) {}
  XCORE_ASPECT_ASSIGN(TXAppOpenAspect, Value = s->Value)
  int32_t Value = 0;
};

// Subscribing here brings both the destroying and the assemble aspect.
class TXObjectStateAspect : public TXCustomAspect {
  PLAT_CLASS(TXObjectStateAspect, TXCustomAspect)
};

class TXDestroyingAspect : public TXObjectStateAspect {
  PLAT_CLASS(TXDestroyingAspect, TXObjectStateAspect)
};

// An engine's gears exist: each connects itself to the others.
class TXAssembleAspect : public TXObjectStateAspect {
  PLAT_CLASS(TXAssembleAspect, TXObjectStateAspect)
};

class TXSystemAspect : public TXCustomAspect {
  PLAT_CLASS(TXSystemAspect, TXCustomAspect)
};

// Belongs to the system aspects: a subscription to TXTimeAspect does not hear that the clock was
// changed.
class TXSystemTimeChangedAspect : public TXSystemAspect {
  PLAT_CLASS(TXSystemTimeChangedAspect, TXSystemAspect)
};

class TXTimeAspect : public TXCustomAspect {
  PLAT_CLASS(TXTimeAspect, TXCustomAspect)
};

class TXTimeElapsedTicks : public TXTimeAspect {
  PLAT_CLASS(TXTimeElapsedTicks, TXTimeAspect)

 public:
  TXTimeElapsedTicks() = default;
  explicit TXTimeElapsedTicks(uint32_t ticks) : Ticks(ticks) {}
  // Ticks is an unsigned 32-bit number, so the largest count it can carry is 4294967295.
  XCORE_ASPECT_ASSIGN(TXTimeElapsedTicks, Ticks = s->Ticks)
  uint32_t Ticks = 0;
};

// A request that observers may refuse; the sender reads Denied right after a
// delivery that ran at once.
class TXRequestActionAspect : public TXCustomAspect {
  PLAT_CLASS(TXRequestActionAspect, TXCustomAspect)

 public:
  TXRequestActionAspect() = default;
  TXRequestActionAspect(int32_t action, int32_t param) : Action(action), Param(param) {}
  // The refusal is copied with the request. From then on the two are separate: calling Deny on a
  // copy does not reach the sender, who reads the original.
  XCORE_ASPECT_ASSIGN(TXRequestActionAspect, Action = s->Action; Param = s->Param;
                      Denied = s->Denied)
  void Deny() { Denied = true; }
  // The default 0 matches none of the action codes.
  int32_t Action = 0;
  int32_t Param = 0;
  // Starts as false, so silence counts as consent. Deny can only set it, so one refusal stands
  // whatever later observers do.
  bool Denied = false;
};

// AssignFrom is inherited and copies Action together with Param, so after an assignment the code
// is the source's.
class TXRequestActionCancelAspect : public TXRequestActionAspect {
  PLAT_CLASS(TXRequestActionCancelAspect, TXRequestActionAspect)

 public:
  // The default argument also makes this the default constructor, so even an aspect made without
  // arguments carries acCancel.
  explicit TXRequestActionCancelAspect(int32_t param = 0)
      : TXRequestActionAspect(acCancel, param) {}
};

// Not related to TXRequestActionAspect and without a way to refuse: an observer that wants both
// the request and the action subscribes to both classes.
class TXActionAspect : public TXCustomAspect {
  PLAT_CLASS(TXActionAspect, TXCustomAspect)

 public:
  TXActionAspect() = default;
  // Leaves Param at 0.
  explicit TXActionAspect(int32_t action) : Action(action) {}
  TXActionAspect(int32_t action, int32_t param) : Action(action), Param(param) {}
  XCORE_ASPECT_ASSIGN(TXActionAspect, Action = s->Action; Param = s->Param)
  int32_t Action = 0;
  int32_t Param = 0;
};

// An observer can subscribe to this class alone, or to TXActionAspect and compare Action with
// acCancel (-30); both ways receive this aspect.
class TXActionCancelAspect : public TXActionAspect {
  PLAT_CLASS(TXActionCancelAspect, TXActionAspect)

 public:
  explicit TXActionCancelAspect(int32_t param = 0) : TXActionAspect(acCancel, param) {}
};

// Fixes the code and leaves Param at 0, as the help, previous and next aspects below do: a
// subscriber to TXActionAspect sees Action -200 here.
class TXActionAboutAspect : public TXActionAspect {
  PLAT_CLASS(TXActionAboutAspect, TXActionAspect)

 public:
  TXActionAboutAspect() : TXActionAspect(acAbout) {}
};

class TXActionHelpAspect : public TXActionAspect {
  PLAT_CLASS(TXActionHelpAspect, TXActionAspect)

 public:
  TXActionHelpAspect() : TXActionAspect(acHelp) {}
};

class TXActionPreviousAspect : public TXActionAspect {
  PLAT_CLASS(TXActionPreviousAspect, TXActionAspect)

 public:
  TXActionPreviousAspect() : TXActionAspect(acPrevious) {}
};

class TXActionNextAspect : public TXActionAspect {
  PLAT_CLASS(TXActionNextAspect, TXActionAspect)

 public:
  TXActionNextAspect() : TXActionAspect(acNext) {}
};

// The plain descendants below add no old or new value; they say only what kind of change took
// place.
class TXChangedAspect : public TXCustomAspect {
  PLAT_CLASS(TXChangedAspect, TXCustomAspect)
};

class TXSizeChangedAspect : public TXChangedAspect {
  PLAT_CLASS(TXSizeChangedAspect, TXChangedAspect)
};

// Separate from TXMovedAspect: an observer of finished moves alone is not called for this one,
// while a subscriber to TXChangedAspect gets both.
class TXMovingAspect : public TXChangedAspect {
  PLAT_CLASS(TXMovingAspect, TXChangedAspect)
};

class TXMovedAspect : public TXChangedAspect {
  PLAT_CLASS(TXMovedAspect, TXChangedAspect)
};

// Showing and hiding are two classes rather than one with a flag, so following visibility takes
// two subscriptions or the common base.
class TXShownAspect : public TXChangedAspect {
  PLAT_CLASS(TXShownAspect, TXChangedAspect)
};

class TXHiddenAspect : public TXChangedAspect {
  PLAT_CLASS(TXHiddenAspect, TXChangedAspect)
};

class TXFocusChangedAspect : public TXChangedAspect {
  PLAT_CLASS(TXFocusChangedAspect, TXChangedAspect)
};

// A change of some data object (not owned).
template <class T>
class TXDataChangedAspect : public TXChangedAspect {
  // Each T makes a class of its own. Aspects for two data types are related only through
  // TXChangedAspect, and a subscription to one does not hear the other.
  PLAT_CLASS(TXDataChangedAspect, TXChangedAspect)

 public:
  TXDataChangedAspect() = default;
  explicit TXDataChangedAspect(T data) : Data(data) {}
  // Copies Data by value: if T is a pointer, the copy refers to the same object and is of use only
  // while that object lives.
  XCORE_ASPECT_ASSIGN(TXDataChangedAspect, Data = s->Data)
  T Data{};
};

class TXOperationAspect : public TXCustomAspect {
  PLAT_CLASS(TXOperationAspect, TXCustomAspect)
};

// Common base of the two terminations below; an observer subscribed here receives both and can
// tell them apart by class.
class TXCustomOperationTerminatedAspect : public TXOperationAspect {
  PLAT_CLASS(TXCustomOperationTerminatedAspect, TXOperationAspect)

 public:
  TXCustomOperationTerminatedAspect() = default;
  // Both arguments are taken by value and moved into the fields, so a caller that passes
  // temporaries pays for no extra copy.
  TXCustomOperationTerminatedAspect(std::string text, TXErrorData error_data)
      : Text(std::move(text)), ErrorData(std::move(error_data)) {}
  // Both fields are copied, so an observer's own aspect keeps the name and the error data after
  // the notification has been freed.
  XCORE_ASPECT_ASSIGN(TXCustomOperationTerminatedAspect, Text = s->Text; ErrorData = s->ErrorData)
  std::string Text;  // the operation's name
  TXErrorData ErrorData;
};

class TXOperationTerminatedAspect : public TXCustomOperationTerminatedAspect {
  PLAT_CLASS(TXOperationTerminatedAspect, TXCustomOperationTerminatedAspect)

 public:
  using TXCustomOperationTerminatedAspect::TXCustomOperationTerminatedAspect;
};

// The inherited AssignFrom checks only for the common base, so this aspect can also take its
// payload from a TXOperationTerminatedAspect.
class TXOperationThreadTerminatedAspect : public TXCustomOperationTerminatedAspect {
  PLAT_CLASS(TXOperationThreadTerminatedAspect, TXCustomOperationTerminatedAspect)

 public:
  using TXCustomOperationTerminatedAspect::TXCustomOperationTerminatedAspect;
};

// Section, style and position changes all descend from this class, so a progress display needs a
// single subscription.
class TXProgressAspect : public TXOperationAspect {
  PLAT_CLASS(TXProgressAspect, TXOperationAspect)
};

class TXProgressSectionChangedAspect : public TXProgressAspect {
  PLAT_CLASS(TXProgressSectionChangedAspect, TXProgressAspect)

 public:
  TXProgressSectionChangedAspect() = default;
  explicit TXProgressSectionChangedAspect(std::string text) : Text(std::move(text)) {}
  XCORE_ASPECT_ASSIGN(TXProgressSectionChangedAspect, Text = s->Text)
  std::string Text;
};

// Style is a bare number; it is stored and copied without a check of its range.
class TXProgressStyleChangedAspect : public TXProgressAspect {
  PLAT_CLASS(TXProgressStyleChangedAspect, TXProgressAspect)

 public:
  TXProgressStyleChangedAspect() = default;
  explicit TXProgressStyleChangedAspect(uint8_t style) : Style(style) {}
  XCORE_ASPECT_ASSIGN(TXProgressStyleChangedAspect, Style = s->Style)
  uint8_t Style = 0;
};

class TXProgressChangedAspect : public TXProgressAspect {
  PLAT_CLASS(TXProgressChangedAspect, TXProgressAspect)

 public:
  TXProgressChangedAspect() = default;
  // Takes the position as given, without clamping, so the sender has to scale it: 3 of 8 steps
  // done is 3 * 1000 / 8 = 375.
  explicit TXProgressChangedAspect(int32_t position) : Position(position) {}
  XCORE_ASPECT_ASSIGN(TXProgressChangedAspect, Position = s->Position)
  int32_t Position = 0;  // permille, 0 to 1000
};

// A log view that subscribes here gets new lines and the request to clear through the same
// subscription.
class TXLogAspect : public TXCustomAspect {
  PLAT_CLASS(TXLogAspect, TXCustomAspect)
};

class TXLogClearAspect : public TXLogAspect {
  PLAT_CLASS(TXLogClearAspect, TXLogAspect)
};

class TXLogStringAspect : public TXLogAspect {
  PLAT_CLASS(TXLogStringAspect, TXLogAspect)

 public:
  TXLogStringAspect() = default;
  explicit TXLogStringAspect(std::string text) : Text(std::move(text)) {}
  XCORE_ASPECT_ASSIGN(TXLogStringAspect, Text = s->Text)
  std::string Text;
};

// A worker's task ended (terminated or cancelled).
class TXTaskTerminatedAspect : public TXCustomAspect {
  // Descends directly from TXCustomAspect, so subscribers to TXOperationAspect do not receive it.
  // It adds no field that would tell a finished task from a cancelled one.
  PLAT_CLASS(TXTaskTerminatedAspect, TXCustomAspect)
};
