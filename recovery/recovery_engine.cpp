/*
 * Wires the recovery engine together and turns the user's actions into work commands. The engine
 * creates a data, a view and a worker gear; Bind hands over settings and skin and then raises the
 * assemble aspect, on which the gears subscribe to each other. From then on an action reaches
 * OnAction through the view gear and becomes a command for the worker gear. The worker's progress,
 * files and log lines come back through the view gear, while the data gear keeps the chosen disk
 * and the errors of finished work.
 */
#include "recovery/recovery_engine.h"

#include "recovery/disk_image_creation.h"
#include "recovery/restore.h"

std::set<std::string> AllRunExtensions() {
  std::set<std::string> all;
  for (auto group : {ImageExtensions(), VideoExtensions(), AudioExtensions()})
    for (const char* e : group) all.insert(e);
  return all;
}

// --- TXDRDataGear

TXDRDataGear::TXDRDataGear(IXEngine* engine)
    : TXGear(engine, "Data"),
      Disk(plat::New<TXDiskAspect>("", 0, uint8_t{1})),
      Files(plat::New<TXDRFileCollection>()) {}

std::set<std::string> TXDRDataGear::GetRunExtensions() {
  TXDRFileTypes* types = Ini ? Ini->GetFileTypes() : nullptr;
  // Without settings, or in mode 0, the filter is passed over and every known extension is used.
  if (Mode == 0 || !types) {
    Extensions = AllRunExtensions();
    return Extensions;
  }
  plat::Owned<plat::TStringList> list(plat::New<plat::TStringList>());
  types->GetSelectedExtensions(*list);
  Extensions.clear();
  // Lower-cased so that the set has one spelling per extension. Extensions keeps the latest
  // result, and the caller gets a copy.
  for (int i = 0; i < list->Count(); ++i) Extensions.insert(recovery::ascii_lower(list->Get(i)));
  return Extensions;
}

void TXDRDataGear::OnAssemble(IXNotification* /*notification*/) {
  auto* engine = dynamic_cast<TXDREngine*>(GetEngine());
  if (!engine) return;
  // WorkerGear and ViewGear must exist by now. They do because DoCreate makes all the gears and
  // the assemble aspect is raised later, from Bind.
  engine->WorkerGear()->Subscribe(AspectClass<TXOperationThreadTerminatedAspect>(),
                                  TXObserverMethod::Of<&TXDRDataGear::OnOperationTerminated>(this));
  engine->ViewGear()->Subscribe(AspectClass<TXDiskAspect>(),
                                TXObserverMethod::Of<&TXDRDataGear::OnDiskChanged>(this));
}

void TXDRDataGear::OnOperationTerminated(IXNotification* notification) {
  auto* a = AspectOf<TXOperationThreadTerminatedAspect>(notification);
  if (!a) return;
  // The work's name chooses the field. Both kinds of scan share ScanError, so the later one
  // replaces the earlier result; other names are ignored.
  if (a->Text == "Scan" || a->Text == "DeepScan")
    ScanError = a->ErrorData;
  else if (a->Text == "ImageFile")
    ImageFileError = a->ErrorData;
  else if (a->Text == "Restore")
    RestoreError = a->ErrorData;
}

void TXDRDataGear::OnDiskChanged(IXNotification* notification) {
  // The content is copied into the gear's own object, so it does not depend on how long the
  // notification lives.
  if (auto* a = AspectOf<TXDiskAspect>(notification)) Disk->AssignFrom(a);
}

// --- TXDRViewGear

void TXDRViewGear::OnAssemble(IXNotification* /*notification*/) {
  auto* engine = dynamic_cast<TXDREngine*>(GetEngine());
  if (!engine) return;
  IXGear* worker = engine->WorkerGear();
  // One handler serves four kinds of aspect, since it passes them on without looking inside.
  const auto relay = TXObserverMethod::Of<&TXDRViewGear::RelayNotification>(this);
  worker->Subscribe(AspectClass<TXProgressAspect>(), relay);
  worker->Subscribe(AspectClass<TXDRAddFileAspect>(), relay);
  worker->Subscribe(AspectClass<TXLogClearAspect>(), relay);
  worker->Subscribe(AspectClass<TXLogStringAspect>(), relay);
  worker->Subscribe(AspectClass<TXOperationThreadTerminatedAspect>(),
                    TXObserverMethod::Of<&TXDRViewGear::RelayOperationTerminated>(this));
}

void TXDRViewGear::RelayNotification(IXNotification* notification) {
  // The same notification goes on, not a new one, so observers of the view gear see the worker's
  // aspect without knowing the worker.
  NotifyObservers(TXNotificationRef(notification));
}

void TXDRViewGear::RelayOperationTerminated(IXNotification* notification) {
  NotifyObservers(TXNotificationRef(notification));
}

// --- TXDREngine

void TXDREngine::DoCreate() {
  TXEngine::DoCreate();
  // Cancel (1) and a vanished device (11) raise at the next check.
  XCore::Errors::SetRaiseMask(kRecoveryRaiseMask);
  data_gear_.reset(NewDataGear());
  GetGears().Add(data_gear_.get());
  // Only the wish to be told is recorded here. OnAssemble runs once Bind raises the aspect.
  Subscribe(AspectClass<TXAssembleAspect>(),
            TXObserverMethod::Of<&TXDRDataGear::OnAssemble>(data_gear_.get()));
  view_gear_.reset(NewViewGear());
  GetGears().Add(view_gear_.get());
  Subscribe(AspectClass<TXAssembleAspect>(),
            TXObserverMethod::Of<&TXDRViewGear::OnAssemble>(view_gear_.get()));
  // One subscription for the base class serves the different actions, and OnAction tells them
  // apart by their class.
  view_gear_->Subscribe(AspectClass<TXDRAction>(),
                        TXObserverMethod::Of<&TXDREngine::OnAction>(this));
  worker_gear_.reset(NewWorkerGear());
  GetGears().Add(worker_gear_.get());
  Subscribe(AspectClass<TXAssembleAspect>(),
            TXObserverMethod::Of<&TXWorkerGear::OnAssemble>(worker_gear_.get()));
}

void TXDREngine::BeforeDestruction() {
  // A running work thread is cancelled and waited for before the gears it
  // reaches go.
  if (auto* worker = dynamic_cast<TXDRWorkerGear*>(worker_gear_.get())) worker->StopThread();
  for (TXObservable* gear :
       {static_cast<TXObservable*>(data_gear_.get()), static_cast<TXObservable*>(view_gear_.get()),
        static_cast<TXObservable*>(worker_gear_.get())}) {
    // A gear may be null if creation did not get that far, hence the checks throughout.
    if (!gear) continue;
    // Each gear is taken off the engine and off all three gears, its own list included, so that no
    // list keeps a pointer to a freed observer.
    UnsubscribeObserver(gear);
    if (data_gear_) data_gear_->UnsubscribeObserver(gear);
    if (view_gear_) view_gear_->UnsubscribeObserver(gear);
    if (worker_gear_) worker_gear_->UnsubscribeObserver(gear);
  }
  // Undoes the engine's own subscription for actions, made in DoCreate.
  if (view_gear_) view_gear_->UnsubscribeObserver(this);
  GetGears().Clear();
  // Released first, so that the owning members do not free the gears a second time.
  for (auto* gear : {static_cast<plat::TObject*>(worker_gear_.release()),
                     static_cast<plat::TObject*>(data_gear_.release()),
                     static_cast<plat::TObject*>(view_gear_.release())}) {
    try {
      // An exception from one gear is held back so that the others are still freed and the base
      // class still runs.
      if (gear) gear->Free();
    } catch (...) {
    }
  }
  TXEngine::BeforeDestruction();
}

// The settings and the skin are in place before Assemble, so a handler can already use them. A
// second call would make the gears subscribe again.
void TXDREngine::Bind(const plat::IRef<IXDRIni>& ini, const plat::IRef<IXDRSkin>& skin) {
  data_gear_->Ini = ini;
  view_gear_->Skin = skin;
  Assemble();
}

void TXDREngine::Assemble() {
  NotifyObservers(TXNotification<TXAssembleAspect>::Make(plat::New<TXAssembleAspect>(), this));
}

// --- TXVLMEngine

void TXVLMEngine::OnAction(IXNotification* notification) {
  auto* gear = dynamic_cast<TXDRWorkerGear*>(WorkerGear());
  TXCustomAspect* action = notification ? notification->GetAspect() : nullptr;
  if (!gear || !action) return;
  TXDRDataGear& data = *DataGear();
  // Kind 2 reads from an image file. The image variants are tested before the plain ones below,
  // which would otherwise take every scan and restore.
  const bool image_source = data.SourceKind == 2;
  TXCommandRef command;
  if (action->Is<TXDRActionImageFile>())
    command = plat::New<TXDRDiskImageCreateWorkCommand>(gear, data.GetDiskSize(),
                                                        data.GetDiskPath(), data.ImageFile);
  else if (action->Is<TXDRActionDeepScan>() && image_source)
    command = plat::New<TXDRDiskImageDeepScanWorkCommand>(gear, data.ImageFile);
  else if (action->Is<TXDRActionDeepScan>())
    command = plat::New<TXDRDiskDeepScanWorkCommand>(gear, data.GetDiskSize(), data.GetDiskPath());
  else if (action->Is<TXDRActionRestoreFiles>() && image_source)
    command = plat::New<TXDRDiskImageRestoreFilesWorkCommand>(gear, data.TargetFolder);
  else if (action->Is<TXDRActionRestoreFiles>())
    command = plat::New<TXDRDiskRestoreFilesWorkCommand>(gear, data.GetDiskSize(),
                                                         data.GetDiskPath(), data.TargetFolder);
  // An action of any other class leaves the command empty, and nothing is started.
  if (command) gear->ExecuteCommand(command);
}

// The engine comes back already bound. No pointer to it is kept here, so the caller has to hold
// it.
TXVLMEngine* CreateVLMEngine(const plat::IRef<IXDRIni>& ini, const plat::IRef<IXDRSkin>& skin) {
  auto* engine = plat::New<TXVLMEngine>();
  engine->Bind(ini, skin);
  return engine;
}
