// The first-time set-up of categories in three steps on one page: a
// perspective, its categories, and the first windows registered to them,
// with the time each registration would sort shown before it is made.

import { useEffect, useState } from 'preact/hooks';
import { api } from '../api';
import { Card, ErrorBox, Loading } from '../components/states';
import { useApi } from '../components/useApi';
import { type GuideProgress, endGuide, readGuide, resumeAt, saveGuide } from '../lib/guide';
import { getState, loadPerspectives, navigate, setPerspective, useAppState } from '../store';
import type { Category } from '../types';
import { StepCategories } from './setup/StepCategories';
import { StepPerspective } from './setup/StepPerspective';
import { StepRegister } from './setup/StepRegister';
import { StepHeading, Steps } from './setup/Progress';

export function SetupView() {
  const s = useAppState();
  const [progress, setProgress] = useState<GuideProgress | null>(null);
  const kept = readGuide();
  const keptId = kept?.perspectiveId ?? null;
  // how far a guide left half-way got: its perspective, and whether it has categories
  const cats = useApi(keptId === null ? null : `guide-resume|${keptId}`, () => api.get<Category[]>('/api/user_def/_Category/', { p_id: keptId }));
  useEffect(() => {
    if (progress || s.perspectives === null || (keptId !== null && cats.loading)) return;
    const known = s.perspectives.some((p) => p.id === keptId);
    setProgress(resumeAt(kept, s.perspectives, known && cats.data ? cats.data.length : null));
  }, [s.perspectives, cats.loading]);
  const go = (p: GuideProgress) => {
    saveGuide(p);
    setProgress(p);
  };
  if (s.perspectivesError) return <ErrorBox message={s.perspectivesError} onRetry={() => void loadPerspectives()} />;
  if (!progress) return <Loading />;
  const finish = () => {
    endGuide();
    if (progress.perspectiveId !== null) setPerspective(progress.perspectiveId);
    navigate('/categorize');
  };
  const leave = () => navigate('/dashboard');
  const pId = progress.perspectiveId;
  const name = getState().perspectives?.find((p) => p.id === pId)?.name;
  return (
    <div class="grid">
      <Card
        title="3つのステップで分類を用意する"
        class="span-12"
        id="card-guide"
        extra={
          <button type="button" class="btn small" onClick={leave} title="ここまでの内容は保存されています。次に開くと続きから始まります。">
            あとで続ける
          </button>
        }
      >
        <Steps step={progress.step} />
        <StepHeading step={progress.step} />
        {name && progress.step > 1 && <p class="muted small">観点: {name}</p>}
        {progress.step === 1 && <StepPerspective progress={progress} onDone={(id) => go({ step: 2, perspectiveId: id })} />}
        {progress.step === 2 && pId !== null && (
          <StepCategories perspectiveId={pId} onBack={() => go({ step: 1, perspectiveId: pId })} onDone={() => go({ step: 3, perspectiveId: pId })} />
        )}
        {progress.step === 3 && pId !== null && <StepRegister perspectiveId={pId} onBack={() => go({ step: 2, perspectiveId: pId })} onDone={finish} />}
      </Card>
    </div>
  );
}
