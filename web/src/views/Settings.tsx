import { SystemSettingsCard } from './settings/SystemSettingsCard';
import { PredictorsCard } from './settings/PredictorsCard';
import { CsvImportCard } from './settings/CsvImportCard';
import { DbUploadCard } from './settings/DbUploadCard';
import { ResetCard } from './settings/ResetCard';

export function SettingsView() {
  return (
    <div class="grid">
      <SystemSettingsCard />
      <PredictorsCard />
      <CsvImportCard />
      <DbUploadCard />
      <ResetCard />
    </div>
  );
}
