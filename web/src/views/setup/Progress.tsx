// The guide's progress: the list of its steps and the heading of the one shown.

import { useEffect, useRef } from 'preact/hooks';
import { type GuideStep, GUIDE_STEPS } from '../../lib/guide';

/** The progress list: which step is shown, which are done. */
export function Steps({ step }: { step: GuideStep }) {
  return (
    <ol class="guide-steps" aria-label="設定の進み具合">
      {GUIDE_STEPS.map((s) => (
        <li key={s.step} class={s.step === step ? 'current' : s.step < step ? 'done' : ''} aria-current={s.step === step ? 'step' : undefined}>
          <span class="guide-step-mark" aria-hidden="true">
            {s.step < step ? '✓' : s.step}
          </span>
          <span>{s.title}</span>
          {s.step < step && <span class="sr-only">（済み）</span>}
        </li>
      ))}
    </ol>
  );
}

/** The heading of a step, focused when the step opens so that keyboard and reader users start there. */
export function StepHeading({ step }: { step: GuideStep }) {
  const ref = useRef<HTMLHeadingElement>(null);
  const first = useRef(true);
  useEffect(() => {
    // the page's first step is not focused: the skip link and the menu come first
    if (!first.current) ref.current?.focus();
    first.current = false;
  }, [step]);
  return (
    <h2 class="guide-heading" tabIndex={-1} ref={ref} data-testid="guide-step">
      ステップ {step}/3: {GUIDE_STEPS[step - 1].title}
    </h2>
  );
}
